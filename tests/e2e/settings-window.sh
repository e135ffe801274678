#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on xfce4-panel: Settings… in the popup, clicked with the pointer, opens the settings window; a label
# size picked with the keyboard is stored at once and the panel's label image follows; Esc hides the window and
# the next opening brings the same window back. Under xfwm4, which prevents focus stealing, Settings… from the
# panel's menu brings the window to the front with the focus while another application has it.
#
#   tests/e2e/settings-window.sh path/to/corvane
#
#   E2E_SCREENSHOTS  a folder for settings-xfwm4.png, the window as the window manager shows it
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
write_panel_layout
start_panel
# Focus-stealing prevention is off in xfwm4 by default; users who turn it on are the ones this test is for.
xfconf-query -c xfwm4 -p /general/prevent_focus_stealing -n -t bool -s true
xfwm4 --compositor=off >"$WORK/xfwm4.log" 2>&1 &
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "xfwm4 did not start"
# The panel's room reserved before the program starts: a change of the screens' work area later re-creates the
# item (under a new name), which this test is not about.
wait_for 10 bash -c "xprop -root _NET_WORKAREA | grep -q '= 0, [1-9]'" || fail "xfwm4 set no work area for the panel"

CONF="$XDG_CONFIG_HOME/corvane/corvane.conf"
mkdir -p "$XDG_CONFIG_HOME/corvane"
# The wide label image, whose height shows the label size.
printf '[General]\npanelItemStyle=image\n' >"$CONF"
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
SERVICE="org.kde.StatusNotifierItem-$APP-1"
wait_for 10 bash -c "$(declare -f registered_items); registered_items | grep -q '$SERVICE'" \
    || fail "the item never appeared: $(cat "$WORK/corvane.log")"
label_height() { item_property "$SERVICE" IconPixmap | grep -o '([0-9]*, [0-9]*, \[' | head -1 | grep -o ', [0-9]*,' | tr -dc 0-9; }
wait_for 5 bash -c "$(declare -f item_property label_height); SERVICE=$SERVICE; [[ \$(label_height) == 18 ]]" \
    || fail "the label is not medium at first: $(label_height)"

settings_shown() { SETTINGS=$(xdotool search --onlyvisible --name '^Settings$' | head -1); [[ -n $SETTINGS ]]; }
focused() { [[ $(xdotool getactivewindow 2>/dev/null) == "$SETTINGS" ]]; }
open_from_popup() {
    # On a loaded machine the popup may still be laying out its first figures when it is first seen, and a click
    # at its foot then misses Settings…: up to three tries, each at the popup as it is then.
    local popup
    for _ in 1 2 3; do
        if ! xdotool search --onlyvisible --name '^Corvane$' >/dev/null 2>&1; then
            gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
        fi
        wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup"
        # (xdotool gives up on an X error when a window, xlogo's, goes away during the search: no popup seen.)
        popup=$(xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null | head -1 || true)
        [[ -n $popup ]] || continue
        eval "$(xdotool getwindowgeometry --shell "$popup")"
        # Settings… is the row above Quit, at the popup's foot.
        xdotool mousemove $((X + 40)) $((Y + HEIGHT - 38)) click 1
        if wait_for 3 settings_shown; then
            # Keys go to the window only once it has the focus.
            wait_for 5 focused || fail "the settings window did not get the focus (active: $(xdotool getactivewindow))"
            return 0
        fi
    done
    fail "Settings… opened no window titled Settings"
}
# Esc, to the window with the focus, hides it. A window just shown can still be settling its focus with the
# window manager, which swallows a key sent at once: up to three tries, a second apart.
press_escape() {
    for _ in 1 2 3; do
        xdotool key --window "$SETTINGS" Escape 2>/dev/null || true # the window is gone before the key is released
        if wait_for 1 bash -c "! xdotool search --onlyvisible --name '^Settings\$'"; then return 0; fi
    done
    fail "Esc did not hide the window"
}

# First, the window's first opening while another application has the focus: Settings… from the panel's menu
# (a D-Bus call, no X event of ours) must still bring it to the front with the keyboard focus.
focus_another_program
settings_from_menu_takes_focus "$SERVICE"
log "from the panel's menu, with xlogo focused: the window comes to the front with the focus"
press_escape
kill %xlogo 2>/dev/null || true # (started by focus_another_program)
wait %xlogo 2>/dev/null || true # gone, with its window, before the popup opens

open_from_popup
log "the settings window is open"

# Down the rows with Tab (launch at login, language, then the size row at its picked segment, Medium), across
# to Large with an arrow.
xdotool key --window "$SETTINGS" Tab Tab Right
wait_for 5 grep -q '^menuBarSize=large$' "$CONF" || fail "the size picked was not stored: $(cat "$CONF")"
wait_for 5 bash -c "$(declare -f item_property label_height); SERVICE=$SERVICE; [[ \$(label_height) == 21 ]]" \
    || fail "the label did not follow the new size: $(label_height)"
log "large picked with the keyboard: stored, and the label is 21 px tall"
if [[ -n ${E2E_SCREENSHOTS:-} ]]; then
    mkdir -p "$E2E_SCREENSHOTS"
    eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
    # With xfwm4's frame and title bar around it.
    import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 70))+$((X - 20))+$((Y - 50))" +repage "$E2E_SCREENSHOTS/settings-xfwm4.png"
fi

# Esc hides it; Settings… brings the same window back, where it was.
eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
BEFORE="$X,$Y"
press_escape
open_from_popup
COUNT=$(xdotool search --onlyvisible --name '^Settings$' | wc -l)
((COUNT == 1)) || fail "$COUNT windows titled Settings"
eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
[[ "$X,$Y" == "$BEFORE" ]] || fail "the window moved from $BEFORE to $X,$Y"
log "Esc hides it; the next opening shows the same window in the same place"

echo "PASS"
