<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="ja">
<context>
    <name>Corvane</name>
    <message>
        <source>正常</source>
        <translation>정상</translation>
    </message>
    <message>
        <source>やや高</source>
        <translation>약간 높음</translation>
    </message>
    <message>
        <source>高</source>
        <translation>높음</translation>
    </message>
    <message>
        <source>危険</source>
        <translation>위험</translation>
    </message>
    <message>
        <source>使用中</source>
        <translation>사용 중</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>온도</translation>
    </message>
    <message>
        <source>GPU詳細</source>
        <translation>GPU 세부 정보</translation>
    </message>
    <message>
        <source>CPUコア別</source>
        <translation>CPU 코어별</translation>
    </message>
    <message>
        <source>メモリ詳細</source>
        <translation>메모리 세부 정보</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>메모리</translation>
    </message>
    <message>
        <source>搭載メモリ</source>
        <translation>설치된 메모리</translation>
    </message>
    <message>
        <source>空き</source>
        <translation>여유</translation>
    </message>
    <message>
        <source>アクティブ</source>
        <translation>활성</translation>
    </message>
    <message>
        <source>圧縮</source>
        <translation>압축됨</translation>
    </message>
    <message>
        <source>非アクティブ</source>
        <translation>비활성</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>値</source>
        <translation>값</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>アプリの終了</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>ログイン時に起動</source>
        <translation>로그인 시 실행</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>システムの言語</source>
        <translation>시스템 언어</translation>
    </message>
    <message>
        <source>メニューバーの表示</source>
        <translation>패널 표시 크기</translation>
    </message>
    <message>
        <source>小</source>
        <translation>작게</translation>
    </message>
    <message>
        <source>中</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>大</source>
        <translation>크게</translation>
    </message>
    <message>
        <source>メニューバーの位置</source>
        <translation>패널 내 위치</translation>
    </message>
    <message>
        <source>左端</source>
        <translation>맨 왼쪽</translation>
    </message>
    <message>
        <source>⌘ドラッグで移動</source>
        <translation>패널에 맡김</translation>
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
        <translation>설정을 저장할 수 없습니다. 변경 사항은 종료할 때까지 유지됩니다.</translation>
    </message>
    <message>
        <source>このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。</source>
        <translation>이 패널은 자체 글꼴로 레이블을 표시하므로 여기에서 크기를 바꿀 수 없습니다.</translation>
    </message>
    <message>
        <source>このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。</source>
        <translation>이 패널은 레이블 대신 작은 미터를 표시합니다. 수치는 도구 설명에서 볼 수 있습니다.</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Corvane をパネルに表示できません</source>
        <translation>Corvane 항목을 패널에 표시할 수 없습니다</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに Corvane が表示されます。</source>
        <translation>GNOME Shell의 AppIndicator 확장이 꺼져 있습니다. 켜면 상단 표시줄에 Corvane이 표시됩니다.</translation>
    </message>
    <message>
        <source>有効にする</source>
        <translation>켜기</translation>
    </message>
    <message>
        <source>GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。</source>
        <translation>GNOME Shell은 AppIndicator 확장이 없으면 상태 항목을 표시하지 않습니다. gnome-shell-extension-appindicator 패키지를 설치한 뒤 로그아웃했다가 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。gnome-shell-extension-appindicator パッケージを更新または再インストールして、ログインし直してください。</source>
        <translation>GNOME Shell의 AppIndicator 확장이 설치되어 있지만 작동하지 않습니다. gnome-shell-extension-appindicator 패키지를 업데이트하거나 다시 설치한 뒤 로그아웃했다가 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。</source>
        <translation>이 패널에는 시스템 트레이(상태 알림 영역)가 없습니다. 패널에 시스템 트레이를 추가하세요.</translation>
    </message>
    <message>
        <source>それまでは、Corvane をもう一度起動するとウィンドウが開きます。</source>
        <translation>그때까지는 Corvane을 다시 실행하면 창이 열립니다.</translation>
    </message>
    <message>
        <source>システムモニター</source>
        <translation>시스템 모니터</translation>
    </message>
    <message>
        <source>パネルにメモリ、CPU・GPUの負荷、温度の状態を表示</source>
        <translation>패널에 메모리, CPU 및 GPU 부하, 온도 상태를 표시합니다</translation>
    </message>
</context>
</TS>
