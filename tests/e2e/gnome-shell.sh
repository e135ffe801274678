#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on GNOME Shell with its AppIndicator extension, under Xvfb: the item must show its label in the top
# bar, as text beside a small icon. Measures the part of the bar that changes when the program starts: the text
# label takes several hundred px, an icon alone about 20.
#
#   tests/e2e/gnome-shell.sh path/to/corvane
#
#   E2E_GNOME_MIN_WIDTH  the least width that passes, in px (200)
#   E2E_LANG             the program's language (its appLanguage setting), e.g. ja
#   E2E_SCREENSHOTS      a folder for topbar-before.png, topbar-after.png, popup.png (and menu.png, when a
#                        click on the item opens its menu)
#
# GNOME Shell needs a system bus with logind on it. Where the machine has none (a container), the script runs a
# private system bus in its scratch folder with a stand-in for logind, so nothing outside that folder changes.
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"
source "$(dirname "$0")/gnome-session.sh"

MIN_WIDTH=${E2E_GNOME_MIN_WIDTH:-200}

start_gnome_shell

mkdir -p "$XDG_CONFIG_HOME/corvane"
[[ -n ${E2E_LANG:-} ]] && printf '[General]\nappLanguage=%s\n' "$E2E_LANG" >"$XDG_CONFIG_HOME/corvane/corvane.conf"
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
SERVICE="org.kde.StatusNotifierItem-$APP-1"
item_listed() { registered_items | grep -q "$SERVICE"; }
wait_until 20 item_listed || fail "the item was never registered with the watcher: $(cat "$WORK/corvane.log")"
log "registered: $SERVICE"

CHANGED_LEFT=0 CHANGED_WIDTH=0
wait_until 20 item_drawn || fail "the top bar shows nothing for the item. The extension logged:
$(extension_errors)"
# Still for 2 s: the extension checks the item's Id and Menu again a second after it appears, and may drop it then.
still_since=${EPOCHREALTIME/./}
wait_until 20 item_still 2 || log "the item's extent kept changing; measuring the last one"
kill -0 "$APP" 2>/dev/null || fail "the program ended: $(tail -20 "$WORK/corvane.log")"
# (An item registered anew after a drop counts, under whatever number.)
SERVICE=$(registered_items | grep -o "org.kde.StatusNotifierItem-$APP-[0-9]*" | tail -1) \
    || fail "the item was drawn, then left the watcher (the extension drops an item it cannot read). It logged:
$(extension_errors)"
((CHANGED_WIDTH > 0)) || fail "the item was drawn, then vanished from the bar. The extension logged:
$(extension_errors)"
cp "$WORK/bar-now.png" "$WORK/topbar-after.png"
ITEM_WIDTH=$CHANGED_WIDTH
log "the item takes columns $CHANGED_LEFT to $((CHANGED_LEFT + ITEM_WIDTH - 1)): $ITEM_WIDTH px"
ERRORS=$(extension_errors)
[[ -z $ERRORS ]] || log "the extension logged about items:
$ERRORS"

if [[ -n ${E2E_SCREENSHOTS:-} ]]; then
    mkdir -p "$E2E_SCREENSHOTS"
    cp "$WORK/topbar-before.png" "$WORK/topbar-after.png" "$E2E_SCREENSHOTS/"
fi

# A click on the item: it must show something, the popup or the item's menu. Version 46 of the extension opens
# the item's menu when it has one; without one it calls Activate on the first click, later only on double clicks.
popup_shown() { xdotool search --onlyvisible --name '^Corvane$' >/dev/null 2>&1; }
BELOW="${ITEM_WIDTH}x240+${CHANGED_LEFT}+${BAR_H}"  # where a menu or the popup opens, under the item
below_shot() { import -window root -crop "$BELOW" +repage "$1"; }
below_changed() { below_shot "$WORK/below-now.png"; ! compare -metric AE "$WORK/below-before.png" "$WORK/below-now.png" null: 2>/dev/null; }
click_answered() { popup_shown || below_changed; }
below_shot "$WORK/below-before.png"
xdotool mousemove $((CHANGED_LEFT + ITEM_WIDTH / 2)) $((BAR_H / 2)) click 1
wait_until 10 click_answered || fail "a click on the item showed nothing"
if popup_shown; then
    log "a click opens the popup"
else
    [[ -n ${E2E_SCREENSHOTS:-} ]] && import -window root "$E2E_SCREENSHOTS/menu.png"
    log "a click opens the item's menu"
    # Its first entry, the program's name, opens the popup.
    xdotool mousemove $((CHANGED_LEFT + ITEM_WIDTH / 2)) $((BAR_H + 24)) click 1
    wait_until 10 popup_shown || fail "the menu's first entry opened no popup"
fi
POPUP=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$POPUP")"  # WIDTH, HEIGHT, X, Y
log "popup ${WIDTH}x${HEIGHT} at ${X},${Y}"
popup_drawn() {
    local spread
    spread=$(import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" png:- | convert - -colorspace gray -format '%[fx:standard_deviation]' info:)
    python3 -c "import sys; sys.exit(0 if float('$spread') > 0.02 else 1)"
}
wait_until 10 popup_drawn || fail "the popup stayed blank"
[[ -n ${E2E_SCREENSHOTS:-} ]] && import -window root "$E2E_SCREENSHOTS/popup.png"

# The label is the item's text, padded to keep its width; the tooltip and the accessible description hold it too.
LABEL=$(item_property "$SERVICE" XAyatanaLabel)
[[ $LABEL == *CPU* && $LABEL == *GPU* ]] || fail "the item's XAyatanaLabel is not the label: $LABEL"
log "XAyatanaLabel: $LABEL"

# Mutter prevents focus stealing: Settings… from the item's menu (a D-Bus call, no X event of ours) must still bring
# the settings window to the front with the focus while another application has it.
xdotool key Escape 2>/dev/null || true # the popup closes
focus_another_program
settings_from_menu_takes_focus "$SERVICE"
log "Settings… from the item's menu, with xlogo focused: the window comes to the front with the focus"

log "done in $((SECONDS - START)) s"
echo "gnome-shell item width: $ITEM_WIDTH px"
((ITEM_WIDTH >= MIN_WIDTH)) || fail "the item takes $ITEM_WIDTH px of the top bar, less than $MIN_WIDTH: not the text label"
echo "PASS"
