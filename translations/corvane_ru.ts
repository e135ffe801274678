<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Повышенная</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Высокая</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Критическая</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>Занято</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Температура</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Сведения о GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU по ядрам</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Сведения о памяти</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Память</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Установлено</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Свободно</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Активно</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Сжато</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Неактивно</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Запускать при входе</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Язык системы</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Размер на панели</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Маленький</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Средний</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Большой</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Положение на панели</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>С левого края</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Решает панель</translation>
    </message>
    <message>
        <source>CPU</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>GPU</source>
        <translation>GPU</translation>
    </message>
    <message>
        <source>設定を保存できません。変更は終了するまで有効です。</source>
        <translation>Не удаётся сохранить настройки; изменения действуют до выхода.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Эта панель показывает текст своим шрифтом, поэтому размер здесь изменить нельзя.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Эта панель показывает вместо текста небольшой индикатор; значения — во всплывающей подсказке.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane не может показать свой значок на панели</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>Расширение AppIndicator для GNOME Shell отключено. Когда оно будет включено, Corvane появится на верхней панели.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>Без расширения AppIndicator GNOME Shell не показывает значки состояния. Установите пакет gnome-shell-extension-appindicator, затем выйдите из сеанса и войдите снова.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>Расширение AppIndicator для GNOME Shell установлено, но не работает. Обновите или переустановите пакет gnome-shell-extension-appindicator, затем выйдите из сеанса и войдите снова.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>На этой панели нет системного лотка (области уведомлений о состоянии). Добавьте на панель системный лоток.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>А пока повторный запуск Corvane открывает его окно.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Системный монитор</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Показывает на панели память, загрузку CPU и GPU и температурное состояние</translation>
    </message>
</context>
</TS>
