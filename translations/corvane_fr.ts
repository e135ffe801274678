<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Assez élevée</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Élevée</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>Critique</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>Utilisée</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Température</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Détails du GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU par cœur</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Détails de la mémoire</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Mémoire</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Mémoire installée</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Compressée</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Langue du système</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Taille dans le panneau</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Petit</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Grand</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Position dans le panneau</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Tout à gauche</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>Selon le panneau</translation>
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
        <translation>Impossible d&apos;enregistrer les paramètres ; les modifications valent jusqu&apos;à la fermeture.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Ce panneau affiche le texte dans sa propre police ; la taille ne peut donc pas être modifiée ici.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Ce panneau affiche un petit indicateur à barres au lieu du texte ; les valeurs sont dans son infobulle.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane ne peut pas afficher son élément dans le panneau</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>L&apos;extension AppIndicator de GNOME Shell est désactivée. Une fois activée, Corvane s&apos;affiche dans la barre supérieure.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell n&apos;affiche aucun élément d&apos;état sans son extension AppIndicator. Installez le paquet gnome-shell-extension-appindicator, puis fermez la session et reconnectez-vous.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>L&apos;extension AppIndicator de GNOME Shell est installée mais ne fonctionne pas. Mettez à jour ou réinstallez le paquet gnome-shell-extension-appindicator, puis fermez la session et reconnectez-vous.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Ce panneau n&apos;a pas de zone de notification (zone des éléments d&apos;état). Ajoutez une zone de notification au panneau.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>D&apos;ici là, relancez Corvane pour ouvrir sa fenêtre.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Moniteur système</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Affiche la mémoire, la charge CPU et GPU et l&apos;état thermique dans le panneau</translation>
    </message>
</context>
</TS>
