#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on xfce4-panel: in the left-end mode the item re-registers (under a new service name, so the panel
# puts it at the end anew) after what may have pushed it away, and never in the custom mode:
# - another program's item registering: about 1 s later;
# - a Super-held click in the panel's band: about 0.5 s later, at the top of the screen and, once the panel is
#   moved to the bottom under a window manager (which keeps the panel's room free), at the bottom;
# - logind's PrepareForSleep(false) (a stand-in on a private system bus): about 2 s later.
# Each re-placement waits 3 s after the last one, so the steps are spaced.
#
#   tests/e2e/placement.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
start_system_bus private
write_panel_layout
start_panel
CONF="$XDG_CONFIG_HOME/corvane/corvane.conf"
mkdir -p "$XDG_CONFIG_HOME/corvane"
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
ours() { registered_items | grep -o "org.kde.StatusNotifierItem-$APP-[0-9]*" | tail -1; }
wait_for 10 ours || fail "the item never appeared: $(cat "$WORK/corvane.log")"
SERVICE=$(ours)
log "registered: $SERVICE"

# Waits up to $1 s (times the factor) for our item to be listed under a name other than $SERVICE; sets ELAPSED,
# the milliseconds taken since $2 (an EPOCHREALTIME), and takes the new name.
# POLL_MS: how long the look that found it took, by which the name may have been seen late.
NEW=""
wait_for_new_name() {
    local limit=$1 since=$2 now looked
    local deadline=$((${since/./} + $(scaled_us "$limit")))
    while ((${EPOCHREALTIME/./} < deadline)); do
        looked=$EPOCHREALTIME
        now=$(ours)
        if [[ -n $now && $now != "$SERVICE" ]]; then
            NEW=$now
            ELAPSED=$(((${EPOCHREALTIME/./} - ${since/./}) / 1000))
            POLL_MS=$(((${EPOCHREALTIME/./} - ${looked/./}) / 1000))
            return 0
        fi
        sleep 0.05
    done
    return 1
}
# Past the 3 s that follow a placement (the program's own delay), so a trigger is served after its own delay.
settle() { sleep "$(scaled 0.2 3)"; }

# Measures one trigger ($2: a command) against its expected delay in ms ($1): never early, counted from before
# the command; and late only by what the machine adds, counted from the command's end (a loaded machine can take
# a second to deliver a click): 1.5 s (times the factor), and twice the time a look at the bus took, by which the
# slowest of the machine's steps (the panel's, the bus's, ours) shows.
expect_replacement() {
    local delay=$1 what=$2; shift 2
    settle
    local since=$EPOCHREALTIME
    "$@"
    local sent=$(((${EPOCHREALTIME/./} - ${since/./}) / 1000))
    wait_for_new_name 6 "$since" || fail "$what: the item was not re-registered within 6 s"
    local late=$((ELAPSED - sent - delay)) allowed=$(($(scaled_us 1.5) / 1000 + 2 * POLL_MS))
    ((ELAPSED >= delay && late <= allowed)) ||
        fail "$what: re-registered after $ELAPSED ms (the trigger took $sent ms to send, a look $POLL_MS ms), expected about $delay"
    log "$what: re-registered as $NEW after $ELAPSED ms"
    SERVICE=$NEW
}

another_item() { /usr/bin/python3 "$(dirname "$0")/sni-standin.py" >>"$WORK/standin.log" 2>&1 & }
super_click() {
    # In the panel's band at the top of the screen, away from any item; Super held through the release.
    xdotool mousemove 200 8 keydown super click 1 keyup super
}
wake() { kill -USR1 "$LOGIND_PID"; }

expect_replacement 1000 "another program's item" another_item
expect_replacement 500 "a Super-held click in the panel" super_click
expect_replacement 2000 "waking from sleep" wake

# Clicks without Super, and Super-clicks away from the panel, leave it.
settle
xdotool mousemove 200 8 click 1
xdotool mousemove 600 400 keydown super click 1 keyup super
sleep "$(scaled 1 0.5)" # past the Super-click's 0.5 s
[[ $(ours) == "$SERVICE" ]] || fail "a plain click or a Super-click off the panel re-registered the item"
log "a plain click in the panel and a Super-click off it: nothing"

# The custom mode: the item stays wherever the user puts it.
printf '[General]\nmenuBarPosition=custom\n' >"$CONF"
sleep "$(scaled 1)"
[[ $(ours) == "$SERVICE" ]] || fail "switching to custom re-registered the item"
settle
another_item
super_click
wake
sleep "$(scaled 1.5 2)" # past the longest trigger delay, waking's 2 s
[[ $(ours) == "$SERVICE" ]] || fail "the custom mode re-registered the item after a trigger"
log "custom: another item, a Super-click and waking leave the item where it is"

# Slow saves from outside, as a shell's "(sleep N; cat new.conf) > corvane.conf" makes them: the program neither
# takes the truncated or half-written file as the settings (which would mean the left end, and a re-creation that
# writes the file) nor writes over it meanwhile, so the whole save lands.
slow_save() {
    local first=$1 pause=$2 rest=$3
    { printf '%s' "$first"; sleep "$pause"; printf '%s' "$rest"; } >"$CONF"
}
printf '[General]\nappLanguage=ja\nmenuBarPosition=custom\nmyKey=old\n' >"$CONF"
sleep "$(scaled 0.5)"
SAVED='[General]\nappLanguage=de\nmenuBarPosition=custom\nmenuBarSize=large\nmyKey=keep\n'
printf "$SAVED" >"$WORK/saved.conf"
for pause in 0.3 1; do
    for split in 0 71; do # after the truncation, and in the middle of the last key
        full=$(cat "$WORK/saved.conf")$'\n'
        slow_save "${full:0:split}" "$pause" "${full:split}"
        sleep "$(scaled 0.5)" # well past the 0.1 s after which a wrong reading would re-create the item
        cmp -s "$CONF" "$WORK/saved.conf" || fail "a save paused $pause s at byte $split was lost: $(cat "$CONF")"
        [[ $(ours) == "$SERVICE" ]] || fail "a save paused $pause s at byte $split re-registered the item"
    done
done
compgen -G "$CONF.unreadable-*" >/dev/null && fail "a half-written save was moved aside"
log "slow saves paused 0.3 s and 1 s, after the truncation and mid-key: kept whole, the item left alone"

# Back to the left end: at once, without waiting 3 s.
since=$EPOCHREALTIME
printf '[General]\nmenuBarPosition=left\n' >"$CONF"
wait_for_new_name 3 "$since" || fail "switching back to left did not re-register the item"
log "back to left: re-registered as $NEW after $ELAPSED ms"
SERVICE=$NEW

# The panel restarts while the popup is open: the item comes back, and the popup stays usable.
settle
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup"
kill "$PANEL_PID"
wait "$PANEL_PID" 2>/dev/null || true
xfce4-panel --disable-wm-check >>"$WORK/panel.log" 2>&1 &
PANEL_PID=$!
wait_for 20 bash -c "$(declare -f registered_items ours); APP=$APP; [[ -n \$(ours) ]]" \
    || fail "the item did not come back after the panel restarted"
# The popup may close as the panel's windows go (a popup closes when the focus moves); either way it works on.
if xdotool search --onlyvisible --name '^Corvane$' >/dev/null; then
    xdotool key Escape
    wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Corvane\$'" || fail "the popup no longer closes with Esc"
fi
SERVICE=$(ours)
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "the popup does not open after the panel restarted"
xdotool key Escape
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Corvane\$'" || fail "the popup no longer closes with Esc"
kill -0 "$APP" || fail "the program ended"
log "the panel restarted with the popup open: the item is back as $SERVICE, and the popup opens and closes"

# The panel at the bottom, its room kept free by a window manager (the work area less the panel's strut): the band
# is there now, and no longer at the top. The window manager's start and the move change the screen's available
# area, and each such change re-creates the item: wait until that is over.
wait_for_quiet() {
    local deadline=$((${EPOCHREALTIME/./} + $(scaled_us 15 10))) changed=${EPOCHREALTIME/./} name
    SERVICE=$(ours)
    while ((${EPOCHREALTIME/./} < deadline)); do
        sleep 0.1
        name=$(ours)
        if [[ $name != "$SERVICE" ]]; then
            SERVICE=$name
            changed=${EPOCHREALTIME/./}
        fi
        # Past a screen change's 1 s and the 3 s between re-creations.
        ((${EPOCHREALTIME/./} - changed >= $(scaled_us 0.5 4))) && return 0
    done
    return 1
}
xfwm4 --compositor=off >"$WORK/xfwm4.log" 2>&1 &
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "xfwm4 did not start"
xfconf-query -c xfce4-panel -p /panels/panel-1/position -s 'p=8;x=0;y=0'
wait_for 10 bash -c "xprop -root _NET_WORKAREA | grep -q '= 0, 0, 1280, 7[0-9][0-9],'" \
    || fail "the bottom panel reserves no room: $(xprop -root _NET_WORKAREA)"
FREE_HEIGHT=$(xprop -root _NET_WORKAREA | sed -E 's/.*= 0, 0, 1280, ([0-9]+),.*/\1/') # the panel's top edge
wait_for_quiet || fail "the item kept being re-created after the panel moved"
xdotool mousemove 200 $((FREE_HEIGHT - 1)) keydown super click 1 keyup super # just above the panel
xdotool mousemove 200 8 keydown super click 1 keyup super                     # where the panel was
sleep "$(scaled 1 0.5)"
[[ $(ours) == "$SERVICE" ]] || fail "a Super-click above the bottom panel, or at the top, re-registered the item"
log "a Super-click just above a bottom panel (its top at $FREE_HEIGHT), and at the top of the screen: nothing"
bottom_super_click() { xdotool mousemove 200 $((FREE_HEIGHT + 10)) keydown super click 1 keyup super; }
expect_replacement 500 "a Super-held click in a bottom panel" bottom_super_click
echo "PASS"
