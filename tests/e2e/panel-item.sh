#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on a real desktop stack: Xvfb, a session bus, xfconfd and xfce4-panel as the StatusNotifierItem
# host, then the program. Checks the item, its image, the popup, its entries, Quit, a panel restart, SIGTERM,
# SIGHUP (handled, or left ignored) and a settings file it cannot read. (A second start: second-start.sh.)
#
#   tests/e2e/panel-item.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
write_panel_layout
mkdir -p "$XDG_CONFIG_HOME/corvane"
printf '[General]\nappLanguage=de\n' > "$XDG_CONFIG_HOME/corvane/corvane.conf"
# The program starts before the panel, as at login: its item must appear within 2 s of the panel's watcher.
"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
SERVICE="org.kde.StatusNotifierItem-$APP-1"
wait_for 10 bus_has org.corvane.Corvane || fail "the program did not start: $(cat "$WORK/corvane.log")"
start_panel
log "panel up on $DISPLAY, after the program"
wait_for 2 bash -c "$(declare -f registered_items); registered_items | grep -q '$SERVICE'" \
    || fail "the item never appeared among the watcher's RegisteredStatusNotifierItems: $(cat "$WORK/corvane.log")"
log "registered: $SERVICE"

# xfce4-panel draws an item as one square icon: the item shows the meter, at every icon size, with no file for
# IconName and no text, and the whole label in its tooltip.
python3 - "$SERVICE" <<'PY' || fail "the item does not show the meter on xfce4-panel"
import re, subprocess, sys
service = sys.argv[1]
def prop(name):
    return subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", "/StatusNotifierItem",
                           "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name],
                          capture_output=True, text=True, check=True).stdout
sizes = [(int(w), int(h)) for w, h in re.findall(r"\((\d+), (\d+), \[", prop("IconPixmap"))]
assert [w for w, h in sizes][:6] == [16, 22, 24, 32, 48, 64] and all(w == h for w, h in sizes), sizes
assert prop("IconName").strip() == "(<''>,)", prop("IconName")
assert prop("XAyatanaLabel").strip() == "(<''>,)", prop("XAyatanaLabel")
tip = prop("ToolTip")
assert "Belegt" in tip and "CPU" in tip and "Temperatur" in tip, tip
print(f"  meter {sizes}; tooltip {tip.strip()}", file=sys.stderr)
PY

# The panel draws it: the tray, first on the panel, shows the meter's dark tile and its coloured bars.
tray_drawn() {
    import -window root -crop 28x30+0+0 "$WORK/tray.png"
    python3 - "$WORK/tray.png" <<'PY'
import subprocess, sys
pixels = subprocess.run(["convert", sys.argv[1], "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
dark = coloured = 0
for line in pixels.splitlines()[1:]:
    r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
    dark += max(r, g, b) < 48
    coloured += max(r, g, b) - min(r, g, b) > 60  # the bars' blue, green and violet
sys.exit(0 if dark >= 60 and coloured >= 4 else 1)
PY
}
wait_for 5 tray_drawn || fail "the tray shows no meter where the item is"
[[ -n ${E2E_SCREENSHOTS:-} ]] && cp "$WORK/tray.png" "$E2E_SCREENSHOTS/tray-meter.png"
log "the panel draws the meter"

# The wide label image, as the setting asks (and as hosts that draw wide images get it): IconPixmap holds the
# label (wider than tall), and IconName a PNG of the same size. The change applies while the program runs.
printf 'panelItemStyle=image\n' >> "$XDG_CONFIG_HOME/corvane/corvane.conf"
wait_for 5 bash -c "$(declare -f item_property); item_property '$SERVICE' IconName | grep -q '/corvane/label-'" \
    || fail "panelItemStyle=image did not bring the label image"
python3 - "$SERVICE" <<'PY' || fail "IconPixmap / IconName do not hold the label"
import os, re, struct, subprocess, sys
service = sys.argv[1]
def prop(name):
    return subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", "/StatusNotifierItem",
                           "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name],
                          capture_output=True, text=True, check=True).stdout
sizes = [(int(w), int(h)) for w, h in re.findall(r"\((\d+), (\d+), \[", prop("IconPixmap"))]
assert sizes, "no pixmaps"
w, h = sizes[-1]
assert w > 3 * h and h in (15, 18, 21, 30, 36, 42), sizes
path = re.search(r"'([^']*\.png)'", prop("IconName")).group(1)
assert path.startswith(os.environ["XDG_RUNTIME_DIR"] + "/corvane/"), path
with open(path, "rb") as png:
    header = png.read(24)
pw, ph = struct.unpack(">II", header[16:24])
assert (pw, ph) == (w, h), ((pw, ph), (w, h))
print(f"  IconPixmap {sizes}, IconName {path} {pw}x{ph}", file=sys.stderr)
PY

# The runtime folder swapped for a symlink to someone else's folder after the start (possible where the runtime
# directory is shared): IconName names no file, and nothing is written there; put back, the files come back.
mkdir -m 0700 "$WORK/theirs"
mv "$XDG_RUNTIME_DIR/corvane" "$XDG_RUNTIME_DIR/corvane.moved"
ln -s "$WORK/theirs" "$XDG_RUNTIME_DIR/corvane"
sleep "$(scaled 1.5)" # a label change or two, each read back by the panel
[[ $(item_property "$SERVICE" IconName) == "(<''>,)" ]] || fail "IconName names a file in a swapped folder: $(item_property "$SERVICE" IconName)"
[[ -z $(ls -A "$WORK/theirs") ]] || fail "files written into the folder swapped in: $(ls "$WORK/theirs")"
rm "$XDG_RUNTIME_DIR/corvane"
mv "$XDG_RUNTIME_DIR/corvane.moved" "$XDG_RUNTIME_DIR/corvane"
wait_for 5 bash -c "$(declare -f item_property); item_property '$SERVICE' IconName | grep -q '/corvane/label-'" \
    || fail "no IconName once the folder was put back"
log "a swapped runtime folder gets no files, and IconName names none"

# Back to what the panel draws best: the meter, with no file.
sed -i '/^panelItemStyle=/d' "$XDG_CONFIG_HOME/corvane/corvane.conf"
wait_for 5 bash -c "$(declare -f item_property); item_property '$SERVICE' IconName | grep -qF \"(<''>,)\"" \
    || fail "the meter did not come back once panelItemStyle was removed"

# Activate opens the popup window; a screenshot of it is not blank.
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "Activate showed no popup window"
WINDOW=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
log "popup ${WIDTH}x${HEIGHT} at ${X},${Y}"
(( WIDTH >= 320 && X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 800 )) || fail "popup not fully on screen"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$WORK/popup.png"
SPREAD=$(convert "$WORK/popup.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
python3 -c "import sys; sys.exit(0 if float('$SPREAD') > 0.02 else 1)" || fail "the popup looks blank ($SPREAD)"
[[ -n ${E2E_SCREENSHOTS:-} ]] && { cp "$WORK/popup.png" "$E2E_SCREENSHOTS/popup.png"; import -window root -crop 1280x40+0+0 "$E2E_SCREENSHOTS/panel.png"; }

# The entries carry their localized titles (German here).
TITLES=$(item_property "$SERVICE" EntryTitles org.corvane.Popup)
[[ $TITLES == *"Einstellungen…"* && $TITLES == *"Beenden"* ]] || fail "entries not localized: $TITLES"
log "entries: $TITLES"

# Absurd coordinates from a confused host, or the extremes of int from any peer: the popup stays on screen (and
# the sanitizer build finds no overflow on the way).
xdotool key --window "$WINDOW" Escape 2>/dev/null || true
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Corvane\$'" || fail "Esc did not close the popup"
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate -- -2147483648 2147483647 >/dev/null \
    || fail "Activate(INT_MIN, INT_MAX) failed: $(cat "$WORK/corvane.log")"
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup for Activate(INT_MIN, INT_MAX)"
WINDOW=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 800 )) || fail "popup off screen at ${X},${Y}"
xdotool key --window "$WINDOW" Escape 2>/dev/null || true  # the window is gone before the key is released
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Corvane\$'" || fail "Esc did not close the popup"
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate -- 99999 -99999 >/dev/null
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup for absurd coordinates"
WINDOW=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1280 && Y + HEIGHT <= 800 )) || fail "popup off screen at ${X},${Y}"
# Activating the item while its popup is open closes it.
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Corvane\$'" || fail "a second Activate did not close the popup"

# The panel restarts: the item is back within 2 s of the new watcher.
kill "$PANEL_PID"; wait "$PANEL_PID" 2>/dev/null || true
wait_for 5 bash -c "! $(declare -f bus_has); ! bus_has org.kde.StatusNotifierWatcher" || true
xfce4-panel --disable-wm-check >>"$WORK/panel.log" 2>&1 &
PANEL_PID=$!
wait_for 20 bus_has org.kde.StatusNotifierWatcher || fail "the restarted panel has no watcher"
wait_for 2 bash -c "$(declare -f registered_items); registered_items | grep -q '$SERVICE'" \
    || fail "the item was not back within 2 s of the panel's restart"
log "back after the panel's restart"
# Let the new panel finish mapping its windows: a popup opened while it takes the focus would close at once.
wait_for 10 xdotool search --onlyvisible --class xfce4-panel || true
sleep "$(scaled 1)"

# Quit (keyboard: Up reaches Quit, Return triggers it) ends the process with 0 and leaves no files behind.
gdbus call --session --dest "$SERVICE" --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate 600 15 >/dev/null
wait_for 5 xdotool search --onlyvisible --name '^Corvane$' || fail "no popup for Quit"
WINDOW=$(xdotool search --onlyvisible --name '^Corvane$' | head -1)
xdotool key --window "$WINDOW" Up Return 2>/dev/null || true
STATUS=0
timeout "$(scaled 10)" tail --pid="$APP" -f /dev/null || fail "Quit did not end the program"
wait "$APP" || STATUS=$?
(( STATUS == 0 )) || fail "Quit ended with status $STATUS"
[[ -z $(ls -A "$XDG_RUNTIME_DIR/corvane" 2>/dev/null) ]] || fail "files left in \$XDG_RUNTIME_DIR/corvane: $(ls "$XDG_RUNTIME_DIR/corvane")"
log "Quit: exit 0, nothing left behind"

# Waits for the item of the program started last ($APP) to be registered; $1 says which start it is.
item_registered() {
    wait_for 10 bash -c "$(declare -f registered_items); registered_items | grep -q 'org.kde.StatusNotifierItem-$APP-1'" \
        || fail "no item on the $1 start"
}
# Sends signal $1 to $APP and checks that the program ends with 0 and leaves no files behind.
ends_cleanly_on() {
    kill "-$1" "$APP"
    timeout "$(scaled 10)" tail --pid="$APP" -f /dev/null || fail "SIG$1 did not end the program"
    STATUS=0; wait "$APP" || STATUS=$?
    (( STATUS == 0 )) || fail "SIG$1 ended with status $STATUS"
    [[ -z $(ls -A "$XDG_RUNTIME_DIR/corvane" 2>/dev/null) ]] || fail "files left after SIG$1"
}

# SIGTERM ends it cleanly too.
"$CORVANE" >"$WORK/corvane2.log" 2>&1 &
APP=$!
item_registered second
ends_cleanly_on TERM
log "SIGTERM: exit 0, nothing left behind"

# A settings file the program can't read (Latin-1 here) is moved aside whole before the first write at start,
# with a line that names both files; the new file holds what the start writes.
printf '# R\xe9glages\n[General]\nappLanguage=fr\nmenuBarSize=large\n' > "$XDG_CONFIG_HOME/corvane/corvane.conf"
cp "$XDG_CONFIG_HOME/corvane/corvane.conf" "$WORK/latin1.conf"
# SIGHUP (a closed terminal, a logout) ends it cleanly as well. (Started with SIGHUP at its default, whatever
# the test runner left it at: the program keeps an ignored one ignored.)
env --default-signal=HUP "$CORVANE" >"$WORK/corvane3.log" 2>&1 &
APP=$!
item_registered third
ASIDE=("$XDG_CONFIG_HOME"/corvane/corvane.conf.unreadable-*)
[[ ${#ASIDE[@]} == 1 && -f ${ASIDE[0]} ]] || fail "the unreadable settings file was not moved aside: $(ls "$XDG_CONFIG_HOME/corvane")"
cmp -s "${ASIDE[0]}" "$WORK/latin1.conf" || fail "the file moved aside is not the user's file"
grep -q "kept as ${ASIDE[0]}" "$WORK/corvane3.log" || fail "no line names the file moved aside: $(cat "$WORK/corvane3.log")"
grep -q '^statusItemAutosaveName=' "$XDG_CONFIG_HOME/corvane/corvane.conf" || fail "the start wrote no autosave name"
ends_cleanly_on HUP
log "unreadable settings kept as ${ASIDE[0]##*/}; SIGHUP: exit 0, nothing left behind"

# Started with SIGHUP ignored (nohup): it stays ignored.
(trap '' HUP; exec "$CORVANE") >"$WORK/corvane4.log" 2>&1 &
APP=$!
item_registered fourth
kill -HUP "$APP"
sleep "$(scaled 0.5)"
kill -0 "$APP" 2>/dev/null || fail "an ignored SIGHUP ended the program"
ends_cleanly_on TERM
log "an ignored SIGHUP stays ignored"

# --diagnose names the panel behind the watcher and what is drawn for it.
DIAGNOSIS=$("$CORVANE" --diagnose)
grep -q "watcher: process [0-9]* xfce4-panel" <<<"$DIAGNOSIS" || fail "--diagnose does not name xfce4-panel: $DIAGNOSIS"
grep -q "rendering for this host: meter" <<<"$DIAGNOSIS" || fail "--diagnose does not name the meter: $DIAGNOSIS"
log "--diagnose: $(grep 'watcher:' <<<"$DIAGNOSIS" | sed 's/^ *//')"
echo "PASS"
