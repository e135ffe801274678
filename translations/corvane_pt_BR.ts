<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>Elevada</translation>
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
        <translation>Em uso</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>Detalhes da GPU</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU por núcleo</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>Detalhes da memória</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Memória</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>Memória instalada</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>Livre</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>Ativa</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>Comprimida</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>Inativa</translation>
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
        <translation>Configurações</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>Iniciar ao fazer login</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>Idioma do sistema</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>Tamanho no painel</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Pequeno</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Médio</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>Posição no painel</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>Extrema esquerda</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>O painel decide</translation>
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
        <translation>Não é possível salvar as configurações; as alterações valem até você sair.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>Este painel mostra o texto com a própria fonte, então o tamanho não pode ser alterado aqui.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>Este painel mostra um pequeno medidor no lugar do texto; os valores aparecem na dica ao passar o mouse.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>O Corvane não consegue mostrar seu item no painel</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>A extensão AppIndicator do GNOME Shell está desativada. Quando ela for ativada, o Corvane aparecerá na barra superior.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>Ativar</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>O GNOME Shell não mostra itens de status sem a extensão AppIndicator. Instale o pacote gnome-shell-extension-appindicator e depois saia e entre de novo na sessão.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>A extensão AppIndicator do GNOME Shell está instalada, mas não está funcionando. Atualize ou reinstale o pacote gnome-shell-extension-appindicator e depois saia e entre de novo na sessão.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>Este painel não tem bandeja do sistema (área de notificação de status). Adicione uma bandeja do sistema ao painel.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>Enquanto isso, abra o Corvane de novo para ver a janela dele.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>Monitor do sistema</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>Mostra no painel a memória, a carga de CPU e GPU e o estado térmico</translation>
    </message>
</context>
</TS>
