#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on KWin's Wayland compositor (windowed on an Xvfb, where xdotool drives its pointer and keyboard),
# at scale 1 and 2: the popup opens on a layer surface against a Plasma panel at the bottom (Plasma's answer
# about its panels comes from a stand-in), centred on the click's x and right above the panel; Esc, a click
# beside it and a second click on the item close it; the pointer highlights a row, and Quit works by mouse and
# by keyboard. The clicks on the item are Activate(x, y) calls on its bus object, in device pixels, as Plasma
# makes them.
#
#   tests/e2e/layer-popup.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
# The installed kwin_wayland carries a file capability, which a container may refuse to execute: a copy has none.
KWIN=$(command -v kwin_wayland) || fail "kwin_wayland is not installed (scripts/install-deps test)"
cp "$KWIN" "$WORK/kwin_wayland"

BACKGROUND="srgb(36,36,38)" # the popup's
ROW_HIGHLIGHT="srgb(10,132,255)"

# The box the popup's colours fill on the screen, as "width height x y"; nothing when it isn't shown.
popup_box() {
    import -display "$DISPLAY" -window root "$WORK/shot.png" 2>/dev/null || return 1
    local mask="$WORK/mask.png"
    convert "$WORK/shot.png" -fill white -opaque "$BACKGROUND" -fill black +opaque white "$mask"
    [[ $(convert "$mask" -format '%[fx:maxima]' info:) == 1 ]] || return 0
    convert "$mask" -trim -format '%w %h %X %Y' info: | tr -d '+'
}
popup_shown() { [[ -n $(popup_box) ]]; }
popup_hidden() { [[ -z $(popup_box) ]]; }
has_colour() { # x y colour
    import -display "$DISPLAY" -window root "$WORK/shot.png" 2>/dev/null
    [[ $(convert "$WORK/shot.png" -format "%[pixel:p{$1,$2}]" info:) == "$3" ]]
}
activate() { # x y, in device pixels
    gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem \
        --method org.kde.StatusNotifierItem.Activate "$1" "$2" >/dev/null
}

run_at_scale() {
    local scale=$1 socket="corvane-e2e-$1"
    log "KWin at scale $scale"
    "$WORK/kwin_wayland" --x11-display "$DISPLAY" --width $((1280 / scale)) --height $((800 / scale)) \
        --scale "$scale" --socket "$socket" >"$WORK/kwin-$scale.log" 2>&1 &
    local kwin=$!
    wait_for 20 test -S "$XDG_RUNTIME_DIR/$socket" || fail "KWin did not start: $(tail -5 "$WORK/kwin-$scale.log")"
    # A 44 px panel at the bottom of the screen, in Plasma's logical pixels.
    /usr/bin/python3 "$(dirname "$0")/plasma-standin.py" \
        "bottom 44 0 0 $((1280 / scale)) $((800 / scale))" >"$WORK/plasma.log" 2>&1 &
    local plasma=$!
    wait_for 10 bus_has org.kde.plasmashell || fail "the Plasma stand-in did not start: $(cat "$WORK/plasma.log")"

    WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$CORVANE" >"$WORK/corvane-$scale.log" 2>&1 &
    APP=$!
    SERVICE="org.kde.StatusNotifierItem-$APP-1"
    wait_for 20 bus_has "$SERVICE" || fail "the item never came on the bus: $(cat "$WORK/corvane-$scale.log")"
    sleep "$(scaled 1)" # Plasma's answer about its panels, asked at start

    # Opens against the panel at the click: centred on its x, its lower edge on the panel's upper one.
    local click_x=700 panel=$((44 * scale))
    activate "$click_x" 790
    wait_until 10 popup_shown || fail "no popup on Activate: $(cat "$WORK/corvane-$scale.log")"
    local width height x y
    read -r width height x y <<<"$(popup_box)"
    log "popup ${width}x$height at $x,$y for a click at $click_x,790 (panel: the lowest $panel pixels)"
    ((y + height == 800 - panel)) || fail "the popup ends at y $((y + height)), not on the panel at $((800 - panel))"
    ((x + width / 2 - click_x <= 2 && click_x - x - width / 2 <= 2)) \
        || fail "the popup spans x $x to $((x + width)), not centred on $click_x"

    xdotool key Escape
    wait_until 5 popup_hidden || fail "Esc did not close the popup"
    activate "$click_x" 790
    wait_until 10 popup_shown || fail "no popup on the second Activate"
    xdotool mousemove 100 100 click 1
    wait_until 5 popup_hidden || fail "a click beside the popup did not close it"
    # An Activate within 300 ms of a click outside is that click reaching the item: it doesn't open again.
    sleep 0.5
    activate "$click_x" 790
    wait_until 10 popup_shown || fail "no popup on the third Activate"
    activate "$click_x" 790
    wait_until 5 popup_hidden || fail "a second click on the item did not close the popup"

    # The Quit row, the lowest one: highlighted under the pointer, and Quit by mouse ends the program.
    activate "$click_x" 790
    wait_until 10 popup_shown || fail "no popup on the last Activate"
    read -r width height x y <<<"$(popup_box)"
    local row_x=$((x + 40 * scale)) row_y=$((y + height - 18 * scale))
    xdotool mousemove "$row_x" "$row_y"
    wait_until 5 has_colour $((x + 12 * scale)) "$row_y" "$ROW_HIGHLIGHT" \
        || fail "the row under the pointer is not highlighted"
    xdotool click 1
    wait_until 10 bash -c "! kill -0 $APP" || fail "Quit (by mouse) did not end the program"
    wait "$APP" || fail "the program ended with $? on Quit: $(cat "$WORK/corvane-$scale.log")"

    # And by keyboard: Up (onto Quit, from no row) and Return.
    WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$CORVANE" >>"$WORK/corvane-$scale.log" 2>&1 &
    APP=$!
    SERVICE="org.kde.StatusNotifierItem-$APP-1"
    wait_for 20 bus_has "$SERVICE" || fail "the item never came on the bus again"
    activate "$click_x" 790
    wait_until 10 popup_shown || fail "no popup after the restart"
    xdotool key Up Return
    wait_until 10 bash -c "! kill -0 $APP" || fail "Up and Return did not quit"
    wait "$APP" || fail "the program ended with $? on Quit by keyboard"
    ! grep -q 'opens as a window' "$WORK/corvane-$scale.log" \
        || fail "the popup fell back to a window: $(cat "$WORK/corvane-$scale.log")"

    kill "$kwin" "$plasma"
    wait "$kwin" "$plasma" 2>/dev/null || true
    wait_for 10 bash -c "$(declare -f bus_has); ! bus_has org.kde.plasmashell" || true
}

run_at_scale 1
run_at_scale 2
echo "layer popup on KWin: placed, closed and chosen from as a menu at scale 1 and 2"
