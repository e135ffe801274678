#!/usr/bin/env bash
# End to end without a StatusNotifierWatcher: only trayer, an XEmbed tray, started after the program. The
# program falls back to a QSystemTrayIcon, which the tray embeds; clicking it opens the popup.
#
#   tests/e2e/tray-fallback.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
bus_has org.kde.StatusNotifierWatcher && fail "unexpected watcher on the bus"

# The program first, the tray a moment later (a login race): the icon is embedded once the tray is there.
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
sleep 1
trayer --edge top --align right --widthtype request --height 24 --transparent false >"$WORK/trayer.log" 2>&1 &
wait_for 10 xdotool search --class trayer || fail "trayer did not start"
# The embedded icon is a window of ours inside the tray.
# (Qt's own "Qt Selection Owner for corvane" window exists without any tray: it doesn't count.)
embedded() { xwininfo -root -tree | grep -i 'corvane' | grep -vq 'Selection Owner'; }
wait_for 10 embedded || fail "no icon embedded in the tray: $(cat "$WORK/corvane.log")"
icon_window() {
    local w
    for w in $(xdotool search --class corvane 2>/dev/null || true); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null || true) != Corvane ]] && { echo "$w"; return 0; }
    done
    return 1
}
wait_for 10 icon_window || fail "the tray icon has no window of ours"
ICON=$(icon_window)
log "embedded icon window: $ICON"
xdotool mousemove --window "$ICON" 5 5 click 1
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "clicking the tray icon opened no popup"
log "popup opened from the tray icon"
kill -TERM "$APP"
STATUS=0; wait "$APP" || STATUS=$?
(( STATUS == 0 )) || fail "SIGTERM ended with status $STATUS"
echo "PASS"
