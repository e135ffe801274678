#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on GNOME Shell with the AppIndicator extension installed but off, as Debian's GNOME has it once the
# package is there: no panel shows the item. The program must say so in a desktop notification (GNOME Shell is
# the notification server), whose "Enable" button turns the extension on; the item must then show its text in the
# top bar, without a restart.
#
#   tests/e2e/gnome-no-tray.sh path/to/corvane
#
#   E2E_SCREENSHOTS   a folder for topbar-before.png and topbar-after.png
#
# The button is pressed the way the shell's own banner does it (its callback, then the notification's end),
# through org.gnome.Shell.Eval. GNOME Shell 43 answers Eval only in its unsafe mode, which it has no command-line
# switch for: a small extension of the test's own turns it on at start.
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

UNSAFE_UUID=corvane-e2e-unsafe-mode@corvane.org
export GNOME_EXTENSIONS="['$UNSAFE_UUID']"
source "$(dirname "$0")/gnome-session.sh"

# The test's extension, in the user's extension folder of the fresh home (XDG_DATA_HOME, once the shell starts).
install_unsafe_mode_extension() {
    local dir="$WORK/data/gnome-shell/extensions/$UNSAFE_UUID"
    mkdir -p "$dir"
    cat >"$dir/metadata.json" <<EOF
{"uuid": "$UNSAFE_UUID", "name": "Unsafe mode for end-to-end tests",
 "description": "Lets org.gnome.Shell.Eval run, in a test's private session only.", "shell-version": ["43"]}
EOF
    cat >"$dir/extension.js" <<'EOF'
/* exported init */
class UnsafeMode {
    enable() { global.context.unsafe_mode = true; }
    disable() { global.context.unsafe_mode = false; }
}
function init() { return new UnsafeMode(); }
EOF
}

# Runs JavaScript in the shell; prints its JSON result. Fails when the shell refuses or the code throws.
shell_eval() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
import dbus
shell = dbus.SessionBus().get_object("org.gnome.Shell", "/org/gnome/Shell")
ok, result = shell.Eval(sys.argv[1], dbus_interface="org.gnome.Shell")
print(result)
sys.exit(0 if ok else 1)
PY
}

# The notification as the shell's message tray holds it, found by its title: JSON, or "null".
OUR_NOTIFICATION="Main.messageTray.getSources().flatMap(s => s.notifications).find(n => n.title.startsWith('Corvane'))"
tray_notification() {
    shell_eval "(() => { const n = $OUR_NOTIFICATION;
        return n ? { title: n.title, body: n.bannerBodyText, actions: n.actions.map(a => a.label) } : null; })()"
}

install_unsafe_mode_extension
start_gnome_shell
shell_eval 1 >/dev/null || fail "Eval is refused: the test's extension did not turn unsafe mode on. The shell:
$(extension_info) / $(grep -i -m5 'unsafe\|JS ERROR' "$WORK/shell.log")"
bus_has org.kde.StatusNotifierWatcher && fail "a StatusNotifierWatcher is there with the extension off"
[[ $(extension_info) == *"'state': <6.0>"* || $(extension_info) == *"'state': <2.0>"* ]] \
    || fail "the AppIndicator extension is not installed and off: $(extension_info)"
log "the AppIndicator extension is installed and off: no watcher"

# Everything said between the program and the notification server, and the call that turns the extension on.
dbus-monitor --session "interface='org.freedesktop.Notifications'" \
    "type='method_call',interface='org.gnome.Shell.Extensions',member='EnableExtension'" >"$WORK/monitor.log" 2>&1 &
wait_until 10 grep -q NameLost "$WORK/monitor.log" || fail "dbus-monitor did not start: $(cat "$WORK/monitor.log")"

"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
wait_until 20 bus_has org.corvane.Corvane || fail "the program did not start: $(cat "$WORK/corvane.log")"
PROGRAM=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetNameOwner org.corvane.Corvane | grep -o ":[0-9.]*")

# The notification: sent by the program a few seconds after its start (its own delay, not scaled), over the bus.
notify_sent() { grep -q "sender=$PROGRAM .*member=Notify" "$WORK/monitor.log"; }
wait_until 30 notify_sent || fail "no Notify from the program ($PROGRAM): $(cat "$WORK/corvane.log")"
wait_until 10 grep -q "string \"Corvane can't show its item on the panel\"" "$WORK/monitor.log" \
    || fail "the Notify is not the notice: $(grep -A12 'member=Notify' "$WORK/monitor.log")"
grep -A12 'member=Notify' "$WORK/monitor.log" | grep -q 'string "Enable"' \
    || fail "the notification has no Enable button: $(grep -A12 'member=Notify' "$WORK/monitor.log")"
log "Notify sent by $PROGRAM with an Enable button"

# In the shell's message tray, as the user would find it.
tray_has_it() { [[ $(tray_notification) == *'"actions":["Enable"]'* ]]; }
wait_until 10 tray_has_it || fail "the message tray has no such notification: $(tray_notification)"
log "in the message tray: $(tray_notification)"

# --diagnose says the same.
"$CORVANE" --diagnose >"$WORK/diagnose.txt" 2>&1 || fail "--diagnose failed: $(cat "$WORK/diagnose.txt")"
for line in "XEmbed tray: none" "$APPINDICATOR_UUID: installed, disabled" "no panel shows the item" \
    "GNOME Shell's AppIndicator extension is disabled. Once it is enabled"; do
    grep -qF "$line" "$WORK/diagnose.txt" || fail "--diagnose does not say \"$line\": $(sed -n '/^Panel/,/^Settings/p' "$WORK/diagnose.txt")"
done
log "--diagnose: $(grep -F 'Once it is enabled' "$WORK/diagnose.txt")"

# The user presses Enable.
shell_eval "(() => { const n = $OUR_NOTIFICATION; n.actions.find(a => a.label === 'Enable').callback();
    if (!n.resident) n.destroy(); return true; })()" >/dev/null || fail "the shell could not press Enable"
action_invoked() { grep -q 'member=ActionInvoked' "$WORK/monitor.log"; }
wait_until 10 action_invoked || fail "the shell sent no ActionInvoked"
enable_called() { grep -q "sender=$PROGRAM .*member=EnableExtension" "$WORK/monitor.log"; }
wait_until 20 enable_called || fail "the program did not call EnableExtension: $(cat "$WORK/corvane.log")"
grep -A1 "sender=$PROGRAM .*member=EnableExtension" "$WORK/monitor.log" | grep -q "string \"$APPINDICATOR_UUID\"" \
    || fail "EnableExtension for another id: $(grep -A1 'member=EnableExtension' "$WORK/monitor.log")"
log "Enable pressed: the program called EnableExtension($APPINDICATOR_UUID)"

# The extension's watcher comes, the item registers with it, and the top bar shows the label as text.
wait_until 60 bus_has org.kde.StatusNotifierWatcher || fail "no watcher after enabling: $(extension_info)
$(extension_errors)
the program: $(cat "$WORK/corvane.log")
the shell: $(tail -20 "$WORK/shell.log")
dconf: $(gsettings get org.gnome.shell enabled-extensions 2>&1)"
[[ $(extension_info) == *"'state': <1.0>"* ]] || fail "a watcher, but the extension is not on: $(extension_info)"
item_listed() { registered_items | grep -q "org.kde.StatusNotifierItem-$APP-"; }
wait_until 20 item_listed || fail "the item did not register with the new watcher: $(cat "$WORK/corvane.log")"
SERVICE=$(registered_items | grep -o "org.kde.StatusNotifierItem-$APP-[0-9]*" | tail -1)
log "registered: $SERVICE"
CHANGED_LEFT=0 CHANGED_WIDTH=0
wait_until 30 item_drawn || fail "the top bar shows nothing for the item. The extension logged:
$(extension_errors)"
still_since=${EPOCHREALTIME/./}
wait_until 20 item_still 2 || log "the item's extent kept changing; measuring the last one"
ITEM_WIDTH=$CHANGED_WIDTH
LABEL=$(item_property "$SERVICE" XAyatanaLabel)
[[ $LABEL == *CPU* && $LABEL == *GPU* ]] || fail "the item's XAyatanaLabel is not the label: $LABEL"
log "the item takes $ITEM_WIDTH px of the top bar; XAyatanaLabel: $LABEL"
if [[ -n ${E2E_SCREENSHOTS:-} ]]; then
    mkdir -p "$E2E_SCREENSHOTS"
    cp "$WORK/topbar-before.png" "$E2E_SCREENSHOTS/"
    cp "$WORK/bar-now.png" "$E2E_SCREENSHOTS/topbar-after.png"
fi

# Said once: one Notify, the notification gone, no complaint on stderr, and the program still running.
(($(grep -c "sender=$PROGRAM .*member=Notify" "$WORK/monitor.log") == 1)) || fail "more than one Notify"
[[ $(tray_notification) == null ]] || fail "the notification is still in the message tray: $(tray_notification)"
grep -q '^corvane:' "$WORK/corvane.log" && fail "the program complained: $(cat "$WORK/corvane.log")"
kill -0 "$APP" 2>/dev/null || fail "the program ended: $(tail -20 "$WORK/corvane.log")"

log "done in $((SECONDS - START)) s"
echo "gnome-shell item width after Enable: $ITEM_WIDTH px"
((ITEM_WIDTH >= 200)) || fail "the item takes $ITEM_WIDTH px of the top bar, less than 200: not the text label"
echo "PASS"
