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
        <source>%lld</source>
        <translation>%lld</translation>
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
