#!/usr/bin/env bash
# End to end on xfce4-panel: Settings… in the popup, clicked with the pointer, opens the settings window; a label
# size picked with the keyboard is stored at once and the panel's label image follows; Esc hides the window and
# the next opening brings the same window back.
#
#   tests/e2e/settings-window.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
write_panel_layout
start_panel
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

open_from_popup() {
    gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
    wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup"
    local popup
    popup=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    # Settings… is the row above Quit, at the popup's foot.
    xdotool mousemove $((X + 40)) $((Y + HEIGHT - 38)) click 1
    wait_for 5 xdotool search --onlyvisible --name '^Settings$' || fail "Settings… opened no window titled Settings"
    SETTINGS=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
}
open_from_popup
log "the settings window is open"

# Down the rows with Tab (launch at login, language, then the size row at its picked segment, Medium), across to Large with an arrow.
xdotool key --window "$SETTINGS" Tab Tab Right
wait_for 5 grep -q '^menuBarSize=large$' "$CONF" || fail "the size picked was not stored: $(cat "$CONF")"
wait_for 5 bash -c "$(declare -f item_property label_height); SERVICE=$SERVICE; [[ \$(label_height) == 21 ]]" \
    || fail "the label did not follow the new size: $(label_height)"
log "large picked with the keyboard: stored, and the label is 21 px tall"

# Esc hides it; Settings… brings the same window back, where it was.
eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
BEFORE="$X,$Y"
xdotool key --window "$SETTINGS" Escape 2>/dev/null || true # the window is gone before the key is released
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Settings\$'" || fail "Esc did not hide the window"
open_from_popup
COUNT=$(xdotool search --onlyvisible --name '^Settings$' | wc -l)
((COUNT == 1)) || fail "$COUNT windows titled Settings"
eval "$(xdotool getwindowgeometry --shell "$SETTINGS")"
[[ "$X,$Y" == "$BEFORE" ]] || fail "the window moved from $BEFORE to $X,$Y"
log "Esc hides it; the next opening shows the same window in the same place"
echo "PASS"
