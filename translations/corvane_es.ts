<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Algo alta</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Crítica</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>En uso</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Detalles de la GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU por núcleo</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Detalles de memoria</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Memoria instalada</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Activa</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Comprimida</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inactiva</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Idioma del sistema</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Tamaño en el panel</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Pequeño</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Mediano</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Posición en el panel</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Extremo izquierdo</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Según el panel</translation>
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
        <translation>No se pueden guardar los ajustes; los cambios duran hasta que salga.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Este panel muestra el texto con su propia fuente, así que el tamaño no se puede cambiar aquí.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Este panel muestra un pequeño medidor en lugar del texto; las cifras están en su descripción emergente.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane no puede mostrar su elemento en el panel</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>La extensión AppIndicator de GNOME Shell está desactivada. Cuando se active, Corvane aparecerá en la barra superior.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Activar</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell no muestra elementos de estado sin su extensión AppIndicator. Instale el paquete gnome-shell-extension-appindicator y vuelva a iniciar sesión.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>La extensión AppIndicator de GNOME Shell está instalada, pero no funciona. Actualice o reinstale el paquete gnome-shell-extension-appindicator y vuelva a iniciar sesión.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Este panel no tiene bandeja del sistema (área de notificación de estado). Añada una bandeja del sistema al panel.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Mientras tanto, abra Corvane de nuevo para ver su ventana.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Monitor del sistema</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Muestra la memoria, la carga de CPU y GPU y el estado térmico en el panel</translation>
    </message>
</context>
</TS>
