#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end without a StatusNotifierWatcher: only trayer, an XEmbed tray, started after the program. The
# program falls back to a QSystemTrayIcon, which the tray embeds; clicking it opens the popup. Then the same
# without any session bus, where a lock file keeps the instance single.
#
#   tests/e2e/tray-fallback.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
bus_has org.kde.StatusNotifierWatcher && fail "unexpected watcher on the bus"

# The program first, the tray a moment later (a login race): the icon is embedded once the tray is there.
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
wait_for 10 bus_has org.corvane.Corvane || fail "the program did not start: $(cat "$WORK/corvane.log")"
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
gone() { ! embedded; }
wait_for 5 gone || fail "the icon stayed after SIGTERM"

# No session bus at all (an address that leads nowhere, so none is started for us either).
NO_BUS="unix:path=$WORK/no-bus"
DBUS_SESSION_BUS_ADDRESS=$NO_BUS "$CORVANE" >"$WORK/no-bus.log" 2>&1 &
APP=$!
wait_for 10 icon_window || fail "no tray icon without a session bus: $(cat "$WORK/no-bus.log")"
log "embedded without a session bus"
[[ -e $XDG_RUNTIME_DIR/corvane/instance.lock ]] || fail "no instance lock without a session bus"
DBUS_SESSION_BUS_ADDRESS=$NO_BUS timeout "$(scaled 10)" "$CORVANE" >"$WORK/second.log" 2>&1 ||
    fail "the second instance failed: $(cat "$WORK/second.log")"
grep -q "already running (process $APP)" "$WORK/second.log" ||
    fail "the second instance gave no clear message: $(cat "$WORK/second.log")"
kill -0 "$APP" || fail "the first instance ended"
kill -TERM "$APP"
STATUS=0; wait "$APP" || STATUS=$?
(( STATUS == 0 )) || fail "SIGTERM ended with status $STATUS"
[[ -z $(ls -A "$XDG_RUNTIME_DIR/corvane") ]] || fail "files left behind: $(ls -A "$XDG_RUNTIME_DIR/corvane")"
echo "PASS"
