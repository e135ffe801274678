<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Elevated</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>GPU details</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU per core</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Memory details</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Installed memory</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Panel label size</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Position in panel</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Far left</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Panel&apos;s choice</translation>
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
        <translation>Settings can&apos;t be saved; changes last until you quit.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>This panel draws the label in its own font, so the size can&apos;t be changed here.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>This panel shows a small meter instead of the label; the figures are in its tooltip.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane can&apos;t show its item on the panel</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>GNOME Shell&apos;s AppIndicator extension is disabled. Once it is enabled, Corvane shows in the top bar.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell shows no status items without its AppIndicator extension. Install the package gnome-shell-extension-appindicator, then log out and back in.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>GNOME Shell&apos;s AppIndicator extension is installed but not running. Update or reinstall the package gnome-shell-extension-appindicator, then log out and back in.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>This panel has no system tray (status notifier area). Add a system tray to the panel.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Until then, start Corvane again to open its window.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>System Monitor</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Shows memory, CPU and GPU load and the thermal state on the panel</translation>
    </message>
</context>
</TS>
