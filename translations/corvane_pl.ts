<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normalna</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Podwyższona</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Wysoka</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Krytyczna</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>W użyciu</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Szczegóły GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU według rdzeni</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Szczegóły pamięci</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Pamięć</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Zainstalowana</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Wolna</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Aktywna</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Skompresowana</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Nieaktywna</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Czas</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Wartość</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Uruchamiaj po zalogowaniu</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Język</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Język systemu</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Rozmiar na panelu</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Mały</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Średni</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Duży</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Pozycja na panelu</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Skrajnie po lewej</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Decyduje panel</translation>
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
        <translation>Nie można zapisać ustawień; zmiany obowiązują do zakończenia.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Ten panel wyświetla tekst własną czcionką, więc rozmiaru nie można tu zmienić.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Ten panel pokazuje mały wskaźnik zamiast tekstu; wartości są w jego podpowiedzi.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane nie może pokazać swojego elementu na panelu</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>Rozszerzenie AppIndicator powłoki GNOME Shell jest wyłączone. Po jego włączeniu Corvane pojawi się na górnym pasku.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Włącz</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell nie pokazuje elementów stanu bez rozszerzenia AppIndicator. Zainstaluj pakiet gnome-shell-extension-appindicator, a następnie wyloguj się i zaloguj ponownie.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>Rozszerzenie AppIndicator powłoki GNOME Shell jest zainstalowane, ale nie działa. Zaktualizuj lub zainstaluj ponownie pakiet gnome-shell-extension-appindicator, a następnie wyloguj się i zaloguj ponownie.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Ten panel nie ma zasobnika systemowego (obszaru powiadomień o stanie). Dodaj zasobnik systemowy do panelu.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Do tego czasu ponowne uruchomienie Corvane otworzy jego okno.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Monitor systemu</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Pokazuje na panelu pamięć, obciążenie CPU i GPU oraz stan termiczny</translation>
    </message>
</context>
</TS>
