#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on xfce4-panel: a second start of the program asks the running one, over the session bus, to open
# its popup at the pointer, and exits with 0 (ending the launcher's startup notification when one was handed
# over); started again while the popup is open, it leaves the popup open where it is. Every window of the
# program says whose it is: WM_CLASS with the desktop file's name as its class, and the program's icon
# (_NET_WM_ICON), on the popup and on the settings window. Against a stopped instance, a second start gives up
# within seconds and says how to end it. (Without a bus: tests/e2e/tray-fallback.sh.)
#
#   tests/e2e/second-start.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
write_panel_layout
start_panel
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
SERVICE="org.kde.StatusNotifierItem-$APP-1"
wait_for 10 bash -c "$(declare -f registered_items); registered_items | grep -q '$SERVICE'" \
    || fail "the item never appeared: $(cat "$WORK/corvane.log")"
# Let the panel finish mapping its windows: a popup opened while it takes the focus would close at once.
wait_for 10 xdotool search --onlyvisible --class xfce4-panel || true
sleep "$(scaled 1)"

popup_shown() { xdotool search --onlyvisible --name '^Corvane$'; }
# Starts the program again with the variables given ($@, NAME=value), and checks that it exits with 0 and says
# what it did.
second_start() {
    local status=0
    timeout "$(scaled 20)" env "$@" "$CORVANE" >"$WORK/second.log" 2>&1 || status=$?
    ((status == 0)) || fail "the second start ended with $status: $(cat "$WORK/second.log")"
    grep -q "already running (process $APP); it opens its popup" "$WORK/second.log" \
        || fail "the second start did not say what it did: $(cat "$WORK/second.log")"
}

# Launched as a launcher with startup notification would (xfce4-appfinder's style of id), the pointer low on
# the screen. A listener on the root window sees the messages that end the launch.
xdotool mousemove 700 700
xev -root -event property >"$WORK/xev.log" 2>&1 &
# (It listens once a property change on the root window shows.)
listening() { xprop -root -f _CORVANE_TEST 8s -set _CORVANE_TEST ready && grep -q _CORVANE_TEST "$WORK/xev.log"; }
wait_for 5 listening || fail "the listener on the root window did not start"
second_start DESKTOP_STARTUP_ID="xfce4-appfinder-42-vm-corvane-0_TIME1234" XDG_ACTIVATION_TOKEN=""
wait_for 5 popup_shown || fail "the second start opened no popup: $(cat "$WORK/corvane.log")"
POPUP=$(popup_shown | head -1)
eval "$(xdotool getwindowgeometry --shell "$POPUP")"
log "popup ${WIDTH}x${HEIGHT} at ${X},${Y}, for a pointer at 700,700"
# At the pointer, as for a click there: centred on its x, just under it, or just above it when it doesn't fit
# below; kept on the screen (1280x800, no window manager to reserve room for the panel).
clamp() { local v=$1; ((v < $2)) && v=$2; ((v > $3)) && v=$3; echo "$v"; }
WANT_X=$(clamp $((700 - WIDTH / 2)) 0 $((1280 - WIDTH)))
WANT_Y=$((701 + HEIGHT <= 800 ? 701 : 700 - HEIGHT))
WANT_Y=$(clamp "$WANT_Y" 0 $((800 - HEIGHT)))
[[ "$X,$Y" == "$WANT_X,$WANT_Y" ]] || fail "the popup is at $X,$Y, not at the pointer ($WANT_X,$WANT_Y)"
kill -0 "$APP" || fail "the first instance ended"
# remove: ID="xfce4-appfinder-42-vm-corvane-0_TIME1234" and its NUL: 53 bytes, in pieces of 20 sent from the popup.
pieces() { grep -c "(_NET_STARTUP_INFO${1:-})" "$WORK/xev.log"; }
wait_for 5 bash -c "$(declare -f pieces); WORK=$WORK; [[ \$(pieces) == 2 ]]" || true
[[ $(pieces _BEGIN) == 1 && $(pieces) == 2 ]] \
    || fail "the launch's startup notification was not ended in 3 pieces: $(cat "$WORK/xev.log")"
grep -q "ClientMessage event.*window $(printf '0x%x' "$POPUP")," "$WORK/xev.log" \
    || fail "the startup notification did not come from the popup: $(cat "$WORK/xev.log")"
log "the launch's startup notification ended: _NET_STARTUP_INFO_BEGIN and 2 more pieces"

# The popup's identity.
identity() { # window: prints WM_CLASS, and the sizes _NET_WM_ICON holds
    xprop -id "$1" WM_CLASS
    xprop -id "$1" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | paste -sd' '
}
check_identity() { # window, what it is
    local said
    said=$(identity "$1")
    log "$2: $(paste -sd';' <<<"$said")"
    grep -qx 'WM_CLASS(STRING) = "corvane", "org.corvane.Corvane"' <<<"$said" || fail "$2: WM_CLASS is not ours: $said"
    grep -q 'Icon (32 x 32)' <<<"$said" && grep -q 'Icon (128 x 128)' <<<"$said" || fail "$2: no icon: $said"
}
check_identity "$POPUP" popup

# Started again while the popup is open: it stays open, the same window in the same place.
second_start
sleep "$(scaled 0.5)" # (time for a close to show, were there one)
[[ $(popup_shown | head -1) == "$POPUP" ]] || fail "the popup did not stay open after a second start"
BEFORE="$X,$Y"
eval "$(xdotool getwindowgeometry --shell "$POPUP")"
[[ "$X,$Y" == "$BEFORE" ]] || fail "the open popup moved from $BEFORE to $X,$Y"
log "with the popup open, a second start leaves it open where it is"

# It is still the popup it was: Esc closes it.
xdotool key --window "$POPUP" Escape 2>/dev/null || true # the window is gone before the key is released
wait_for 5 bash -c "$(declare -f popup_shown); ! popup_shown" || fail "Esc did not close the popup"

# The settings window's identity (from the item's menu).
gdbus call --session --dest "$SERVICE" --object-path /MenuBar --method com.canonical.dbusmenu.Event \
    3 clicked '<int32 0>' 0 >/dev/null
# The id is kept from the search that found the window: a second search may miss it while the window manager
# maps its frame (seen on a loaded machine).
SETTINGS_WINDOW=
find_settings() { SETTINGS_WINDOW=$(xdotool search --onlyvisible --name '^Settings$' | head -1); [[ -n $SETTINGS_WINDOW ]]; }
wait_for 10 find_settings || fail "the menu's Settings… opened no window"
check_identity "$SETTINGS_WINDOW" "settings window"

# A stopped instance (kill -STOP) keeps its name on the bus but answers nothing: a second start gives up after
# a few seconds (not QtDBus's 25), names the process, says how to end it, and exits with 1.
kill -STOP "$APP"
STARTED=${EPOCHREALTIME/./}
STATUS=0
timeout "$(scaled 30)" "$CORVANE" >"$WORK/stopped.log" 2>&1 || STATUS=$?
TOOK=$((${EPOCHREALTIME/./} - STARTED))
kill -CONT "$APP"
((STATUS == 1)) || fail "against a stopped instance, the second start ended with $STATUS: $(cat "$WORK/stopped.log")"
grep -q "the running instance (process $APP) does not answer; end it with 'kill $APP'" "$WORK/stopped.log" \
    || fail "against a stopped instance, the second start did not say so: $(cat "$WORK/stopped.log")"
((TOOK < $(scaled_us 10))) || fail "against a stopped instance, the second start took $((TOOK / 1000)) ms"
log "against a stopped instance, the second start gave up after $((TOOK / 1000)) ms: $(cat "$WORK/stopped.log")"

kill -TERM "$APP"
STATUS=0; wait "$APP" || STATUS=$?
((STATUS == 0)) || fail "SIGTERM ended with status $STATUS"
echo "PASS"
