<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Elevata</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Critica</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>In uso</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Dettagli GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU per core</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Dettagli memoria</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Memoria installata</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Libera</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Attiva</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Compressa</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inattiva</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Avvia all&apos;accesso</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Lingua di sistema</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Dimensione nel pannello</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Piccola</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Posizione nel pannello</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Estrema sinistra</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Decide il pannello</translation>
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
        <translation>Impossibile salvare le impostazioni; le modifiche valgono fino all&apos;uscita.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Questo pannello mostra il testo con il proprio carattere, quindi la dimensione non si può cambiare qui.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Questo pannello mostra un piccolo indicatore al posto del testo; i valori sono nel suo suggerimento.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane non può mostrare il suo elemento nel pannello</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>L&apos;estensione AppIndicator di GNOME Shell è disattivata. Una volta attivata, Corvane appare nella barra superiore.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Attiva</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell non mostra elementi di stato senza la sua estensione AppIndicator. Installa il pacchetto gnome-shell-extension-appindicator, poi esci e accedi di nuovo.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>L&apos;estensione AppIndicator di GNOME Shell è installata ma non è in funzione. Aggiorna o reinstalla il pacchetto gnome-shell-extension-appindicator, poi esci e accedi di nuovo.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Questo pannello non ha un vassoio di sistema (area di notifica dello stato). Aggiungi un vassoio di sistema al pannello.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Nel frattempo, avvia di nuovo Corvane per aprire la sua finestra.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Monitor di sistema</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Mostra memoria, carico di CPU e GPU e stato termico nel pannello</translation>
    </message>
</context>
</TS>
