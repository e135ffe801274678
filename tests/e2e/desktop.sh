# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts: a private X server, session bus, xfconf and panel, with helpers.
# Scripts call `begin_session "$0" "$@"` first: it re-runs the script inside a private session bus, then sets
# CORVANE (the program, $1) and WORK (a scratch folder, removed at exit with every process started here).

set -euo pipefail
[[ -n ${E2E_TRACE:-} ]] && set -x

log() { printf '  %s\n' "$*" >&2; }
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# One setting for every wait in the end-to-end scripts: each limit is written in seconds as the optimised build
# needs them, and is multiplied by E2E_TIME_FACTOR (1 when unset). The sanitizer build runs several times slower,
# more so on a loaded machine: its ctest sets the factor, and begin_session sets it for a program under
# build-asan/ when a script is run by hand. Raise it for a slow machine.
SANITIZER_TIME_FACTOR=4

# $1 seconds times the factor, plus $2 seconds as they are (the program's own delays, which don't stretch):
# for sleep and timeout.
scaled() { awk -v s="$1" -v base="${2:-0}" -v f="${E2E_TIME_FACTOR:-1}" 'BEGIN { printf "%.3f", base + s * f }'; }
# The same in whole microseconds, for deadlines on EPOCHREALTIME.
scaled_us() { awk -v s="$1" -v base="${2:-0}" -v f="${E2E_TIME_FACTOR:-1}" 'BEGIN { printf "%d", (base + s * f) * 1000000 }'; }

# Waits up to $1 seconds (times the factor; in steps of 0.1 s) for the command that follows to succeed.
wait_for() {
    local steps
    steps=$(awk -v s="$1" -v f="${E2E_TIME_FACTOR:-1}" 'BEGIN { printf "%d", s * f * 10 + 0.5 }'); shift
    for ((i = 0; i < steps; i++)); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

begin_session() {
    local script=$1; shift
    if [[ -z ${E2E_IN_PRIVATE_BUS:-} ]]; then
        export E2E_IN_PRIVATE_BUS=1
        # (dbus-daemon's notes about fd limits and activations are noise here.)
        exec dbus-run-session -- "$script" "$@" 2> >(grep -v '^dbus-daemon' >&2)
    fi
    CORVANE=$(realpath "$1")
    WORK=$(mktemp -d /tmp/corvane-e2e-XXXXXX)
    export CORVANE WORK
    if [[ -z ${E2E_TIME_FACTOR:-} && $CORVANE == */build-asan/* ]]; then
        export E2E_TIME_FACTOR=$SANITIZER_TIME_FACTOR
    fi
    [[ ${E2E_TIME_FACTOR:-1} =~ ^[0-9]*\.?[0-9]+$ ]] || fail "E2E_TIME_FACTOR is not a number: $E2E_TIME_FACTOR"
    trap end_session EXIT
}

end_session() {
    kill $(jobs -p) 2>/dev/null || true
    # (Only when started: `kill 0` would end the whole process group, the caller's shell included.)
    [[ -z ${XVFB_PID:-} ]] || kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK" ${RUNTIME_DIR_MADE:+"$RUNTIME_DIR_MADE"}
}

# $XDG_RUNTIME_DIR on a tmpfs, as logind gives a real session (/run/user/UID): on the disk's file system, each
# rewrite of the label files costs some eight times more (ext4 writes back a file renamed over another at once).
make_runtime_dir() {
    RUNTIME_DIR_MADE=$(mktemp -d /dev/shm/corvane-run-XXXXXX)
    export XDG_RUNTIME_DIR=$RUNTIME_DIR_MADE
    chmod 0700 "$XDG_RUNTIME_DIR"
}

# Reads the display number Xvfb writes to descriptor $1 once it is ready (-displayfd): up to 30 s, since on a
# loaded machine Xvfb alone has taken more than 10. Gives up at once when the server ($2) has ended. Sets DISPLAY.
# Xvfb writes the number and its newline in two writes: a read that times out between them keeps what it got (bash
# leaves it in the variable), which is added to, or the next read would find the newline alone.
read_display_number() {
    local number="" part deadline=$((${EPOCHREALTIME/./} + $(scaled_us 30)))
    until IFS= read -r -t 0.1 part <&"$1" && number+=$part && [[ -n $number ]]; do
        number+=$part
        kill -0 "$2" 2>/dev/null || return 1
        ((${EPOCHREALTIME/./} < deadline)) || return 1
    done
    export DISPLAY=":$number"
}

start_x() {
    export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data"
    make_runtime_dir
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
    exec {display_fd}<> <(:)
    # No autorepeat (-r): on a starved machine the server can take longer than the repeat delay between a key's
    # press and its release from xdotool, and repeat the key: an Esc meant for one window then also reaches the
    # next one to take the keyboard (the popup, opened just after, closed by it at once).
    Xvfb -r -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    read_display_number "$display_fd" "$XVFB_PID" || fail "Xvfb did not start: $(tail -5 "$WORK/xvfb.log")"
}

write_panel_layout() {
    local channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$channels"
    cp "$(dirname "${BASH_SOURCE[0]}")/panel-layout.xml" "$channels/xfce4-panel.xml"
}

bus_has() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true; }

start_panel() {
    /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$WORK/xfconfd.log" 2>&1 &
    XFCONFD_PID=$!
    xfce4-panel --disable-wm-check >"$WORK/panel.log" 2>&1 &
    PANEL_PID=$!
    wait_for 20 bus_has org.kde.StatusNotifierWatcher || fail "the panel's StatusNotifierWatcher never appeared"
}

registered_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
}

item_property() { # service property
    gdbus call --session --dest "$1" --object-path /StatusNotifierItem \
        --method org.freedesktop.DBus.Properties.Get "${3:-org.kde.StatusNotifierItem}" "$2"
}

# Like wait_for, but the limit is $1 seconds (times the factor) of wall-clock time: for checks that take a while
# themselves (screenshots), where counting steps would stretch the limit several times over.
wait_until() {
    local deadline=$((${EPOCHREALTIME/./} + $(scaled_us "$1"))); shift
    until "$@" >/dev/null 2>&1; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep 0.1
    done
}

# Starts xlogo and gives it the focus, stamped as if the user had just typed into it (GTK and Qt programs stamp
# every key press so): later than any X event the program has seen, so a window manager that prevents focus
# stealing refuses a request stamped with the program's own time. Sets OTHER.
focus_another_program() {
    xlogo >/dev/null 2>&1 &
    wait_until 10 xdotool search --onlyvisible --class xlogo || fail "xlogo did not start"
    OTHER=$(xdotool search --onlyvisible --class xlogo | head -1)
    xdotool windowactivate --sync "$OTHER" 2>/dev/null || true
    wait_until 5 bash -c "[[ \$(xdotool getactivewindow) == $OTHER ]]" || fail "xlogo never had the focus"
    xprop -id "$OTHER" -f _NET_WM_USER_TIME 32c -set _NET_WM_USER_TIME 2000000000
}

# Settings… chosen from the item's menu (a D-Bus call, no X event of the program's) must bring the settings window
# to the front with the focus. $1: the item's service. Sets SETTINGS.
settings_from_menu_takes_focus() {
    gdbus call --session --dest "$1" --object-path /MenuBar --method com.canonical.dbusmenu.Event \
        3 clicked '<int32 0>' 0 >/dev/null
    wait_until 10 xdotool search --onlyvisible --name '^Settings$' || fail "the menu's Settings… opened no window"
    SETTINGS=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
    wait_until 5 bash -c "[[ \$(xdotool getactivewindow) == $SETTINGS ]]" \
        || fail "the settings window did not get the focus from xlogo (active: $(xdotool getactivewindow))"
}

system_bus_has() { gdbus call --system --timeout $(($(scaled_us 5) / 1000000)) --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true; }

# A system bus with logind: the machine's, when it has both (unless $1 is "private"), otherwise a private bus
# with the stand-in (LOGIND_PID), whose SIGUSR1 announces a sleep and a wake.
start_system_bus() {
    if [[ ${1:-} != private ]] && system_bus_has org.freedesktop.login1 2>/dev/null; then
        log "using the machine's system bus and logind"
        return
    fi
    cat >"$WORK/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WORK/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --config-file="$WORK/system-bus.conf" --nofork --nopidfile >"$WORK/system-bus.log" 2>&1 &
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/system_bus_socket"
    wait_for 10 system_bus_has org.freedesktop.DBus || fail "the private system bus did not start: $(cat "$WORK/system-bus.log")"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/logind-standin.py" >"$WORK/logind.log" 2>&1 &
    LOGIND_PID=$!
    wait_for 10 system_bus_has org.freedesktop.login1 || fail "the logind stand-in did not start: $(cat "$WORK/logind.log")"
    log "private system bus with a logind stand-in"
}
