<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Erhöht</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Kritisch</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>Belegt</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>GPU-Details</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU pro Kern</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Speicherdetails</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Installierter Speicher</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Komprimiert</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Systemsprache</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Größe im Panel</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Klein</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Groß</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Position im Panel</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Ganz links</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Panel entscheidet</translation>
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
        <translation>Die Einstellungen können nicht gespeichert werden; Änderungen gelten bis zum Beenden.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Dieses Panel zeigt den Text in seiner eigenen Schrift an, daher lässt sich die Größe hier nicht ändern.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Dieses Panel zeigt statt des Textes eine kleine Balkenanzeige; die Werte stehen in ihrem Tooltip.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane kann sein Symbol nicht im Panel anzeigen</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>Die AppIndicator-Erweiterung von GNOME Shell ist deaktiviert. Sobald sie aktiviert ist, erscheint Corvane in der oberen Leiste.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell zeigt ohne seine AppIndicator-Erweiterung keine Statussymbole an. Installieren Sie das Paket gnome-shell-extension-appindicator und melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>Die AppIndicator-Erweiterung von GNOME Shell ist installiert, läuft aber nicht. Aktualisieren oder installieren Sie das Paket gnome-shell-extension-appindicator neu und melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Dieses Panel hat keinen Systemabschnitt (Statusbenachrichtigungsbereich). Fügen Sie dem Panel einen Systemabschnitt hinzu.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Bis dahin öffnet ein erneuter Start von Corvane sein Fenster.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Systemmonitor</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Zeigt Speicher, CPU- und GPU-Last und den Temperaturzustand im Panel</translation>
    </message>
</context>
</TS>
