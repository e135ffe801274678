# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced after desktop.sh (and begin_session) by the scripts that run GNOME Shell under Xvfb:
# tests/e2e/gnome-shell.sh, tests/e2e/gnome-no-tray.sh and bench/measure-desktop. start_gnome_shell brings the
# shell up with the top bar settled, and sets SHELL_PID, CLOCK_LEFT and CLOCK_RIGHT; APP, when set, is ended first
# at exit.
#   GNOME_EXTENSIONS  the extensions turned on at start, as a dconf string list; by default the AppIndicator
#                     extension, whose StatusNotifierWatcher the shell is then waited for. Without it, the shell is
#                     waited for on the bus with its notification server.
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCREEN_W=1600 SCREEN_H=900
BAR_H=32  # GNOME's top bar at scale 1; the notification banners start below it
APPINDICATOR_UUID=ubuntu-appindicators@ubuntu.com
GNOME_EXTENSIONS=${GNOME_EXTENSIONS:-"['$APPINDICATOR_UUID']"}

cleanup() {
    # The program and the shell first, while the X server and the buses they use are still there.
    kill ${APP:-} ${SHELL_PID:-} 2>/dev/null || true
    end_session
}
trap cleanup EXIT

# Xvfb with GLX, which mutter needs, at a size whose top bar has room for a long label.
start_x_gl() {
    export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data"
    make_runtime_dir
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_SESSION_ID
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" +extension GLX -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    read_display_number "$display_fd" "$XVFB_PID" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
}

# The shell's settings, as a compiled dconf database read at start: the extension on, no welcome tour over the
# bar, no banners (root gets one about being privileged) and no animations to wait for.
write_shell_settings() {
    mkdir -p "$WORK/dconf-keys" "$XDG_CONFIG_HOME/dconf"
    cat >"$WORK/dconf-keys/00-e2e" <<EOF
[org/gnome/shell]
enabled-extensions=$GNOME_EXTENSIONS
welcome-dialog-last-shown-version='999999'

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/interface]
enable-animations=false
EOF
    # More keys from the caller (a benchmark's calibration, say), in the same key-file form.
    [[ -n ${GNOME_EXTRA_SETTINGS:-} ]] && printf '%s\n' "$GNOME_EXTRA_SETTINGS" >"$WORK/dconf-keys/10-extra"
    dconf compile "$XDG_CONFIG_HOME/dconf/user" "$WORK/dconf-keys"
}

# What the extension (and gjs on its behalf) logged against items: its warnings, JS errors, and the debug lines
# that say why a property or an icon failed; each message once, with how often it came.
extension_errors() {
    grep -E 'Ubuntu-AppIndicators-(WARNING|CRITICAL)|JS ERROR|AppIndicators-DEBUG.*(While|Impossible|rror)' \
        "$WORK/shell.log" \
        | sed -E 's/^\(gnome-shell:[0-9]+\): //; s/ [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}:/:/' \
        | sort | uniq -c | sort -rn | head -20 || true
}

# What the shell says of the AppIndicator extension (GetExtensionInfo: its state is 1 when on, 6 when installed and
# never turned on).
extension_info() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Extensions.GetExtensionInfo "$APPINDICATOR_UUID" 2>&1
}

shell_gone() {
    ! kill -0 "$SHELL_PID" 2>/dev/null
}

topbar_shot() { import -window root -crop "${SCREEN_W}x${BAR_H}+0+0" +repage "$1"; }

# Succeeds once the bar has looked the same for $1 s: the shell is done drawing it. Called through wait_until,
# after removing $WORK/bar-last.png.
topbar_still() {
    local now=${EPOCHREALTIME/./}
    topbar_shot "$WORK/bar-new.png"
    if [[ -f $WORK/bar-last.png ]] && compare -metric AE "$WORK/bar-last.png" "$WORK/bar-new.png" null: 2>/dev/null; then
        ((now - still_since >= $1 * 1000000))
    else
        mv "$WORK/bar-new.png" "$WORK/bar-last.png"
        still_since=$now
        return 1
    fi
}

# The clock's columns, from a bar without the item: "left right", with a margin for a wider time later (the
# date menu's notification dot sits there too). The clock is the only thing drawn in the bar's middle third.
clock_columns() {
    local third=$((SCREEN_W / 3)) box width x
    box=$(convert "$1" -crop "${third}x${BAR_H}+${third}+0" +repage -format '%@' info: 2>/dev/null)
    [[ $box =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+ ]] || { echo "0 -1"; return; }
    width=${BASH_REMATCH[1]} x=${BASH_REMATCH[2]}
    ((width > 0)) || { echo "0 -1"; return; }
    echo "$((third + x - 32)) $((third + x + width + 32))"
}

# The bar is drawn (its clock is there) and has looked the same for a second. Called through wait_until, after
# removing $WORK/bar-last.png.
bar_settled() { topbar_still 1 && [[ $(clock_columns "$WORK/bar-last.png") != "0 -1" ]]; }

# "left width" of the columns where $2 differs from $1, the clock's columns left out; "0 0" when none do.
changed_columns() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -fill black \
        -draw "rectangle $CLOCK_LEFT,0 $CLOCK_RIGHT,$BAR_H" -format '%@' info: 2>/dev/null)
    [[ $box =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+ ]] || fail "no bounding box from ImageMagick: '$box'"
    if ((BASH_REMATCH[1] == 0)); then echo "0 0"; else echo "${BASH_REMATCH[2]} ${BASH_REMATCH[1]}"; fi
}

# Succeeds once the bar differs from the one in $1 outside the clock; sets CHANGED_LEFT and CHANGED_WIDTH.
# Called through wait_until.
bar_changed() {
    topbar_shot "$WORK/bar-now.png"
    read -r CHANGED_LEFT CHANGED_WIDTH < <(changed_columns "$1" "$WORK/bar-now.png")
    ((CHANGED_WIDTH > 0))
}
item_drawn() { bar_changed "$WORK/topbar-before.png"; }

# Succeeds once the changed columns have stayed the same for $1 s. The label's text keeps changing, so the
# pixels never settle; its extent does. Called through wait_until.
item_still() {
    local now=${EPOCHREALTIME/./} previous="$CHANGED_LEFT $CHANGED_WIDTH"
    if ! item_drawn || [[ "$CHANGED_LEFT $CHANGED_WIDTH" != "$previous" ]]; then
        still_since=$now
        return 1
    fi
    ((now - still_since >= $1 * 1000000))
}

# The whole stack, up to a settled top bar outside the overview.
start_gnome_shell() {
    START=$SECONDS
    start_system_bus
    start_x_gl
    write_shell_settings
    export LANG=C.UTF-8 XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME
    unset LC_ALL LANGUAGE
    # Services the bus starts on demand (dconf's writer, the shell's notification service) get the bus's own
    # environment, from before this session's folders and display: without these, dconf's writer would write the
    # settings the shell changes into the real home's database, and the shell would read them back from ours.
    dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR DISPLAY \
        LANG XDG_SESSION_TYPE XDG_CURRENT_DESKTOP || fail "the session bus's activation environment can't be set"
    # The extension's own debug lines too: they say why it passes over an item.
    G_MESSAGES_DEBUG=Ubuntu-AppIndicators gnome-shell --x11 --replace >"$WORK/shell.log" 2>&1 &
    SHELL_PID=$!
    local version
    version="$(gnome-shell --version), extension package $(dpkg-query -W -f '${Version}' gnome-shell-extension-appindicator 2>/dev/null || echo '?')"
    if [[ $GNOME_EXTENSIONS != *"$APPINDICATOR_UUID"* ]]; then
        wait_until 60 bus_has org.freedesktop.Notifications || {
            shell_gone && fail "gnome-shell ended: $(tail -20 "$WORK/shell.log")"
            fail "gnome-shell's notification server never came on the bus"
        }
        log "$version: shell up after $((SECONDS - START)) s, the AppIndicator extension off"
    else
        wait_until 60 bus_has org.kde.StatusNotifierWatcher || {
            shell_gone && fail "gnome-shell ended: $(tail -20 "$WORK/shell.log")"
            fail "no StatusNotifierWatcher within a minute; the extension: $(extension_info)"
        }
        OWNER=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetNameOwner org.kde.StatusNotifierWatcher | grep -o ":[0-9.]*")
        OWNER_PID=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID "$OWNER" | grep -o '[0-9]\+' | tail -1)
        log "$version: watcher held by $(cat "/proc/$OWNER_PID/comm") (pid $OWNER_PID) after $((SECONDS - START)) s"
    fi

    # The shell starts in the overview, over which no ordinary window shows: Esc leaves it (the bar turns from
    # translucent to opaque).
    rm -f "$WORK/bar-last.png"
    wait_until 30 bar_settled || fail "the top bar never settled"
    mv "$WORK/bar-last.png" "$WORK/topbar-overview.png"
    read -r CLOCK_LEFT CLOCK_RIGHT < <(clock_columns "$WORK/topbar-overview.png")
    xdotool key Escape
    wait_until 10 bar_changed "$WORK/topbar-overview.png" || fail "Esc did not leave the overview"
    rm -f "$WORK/bar-last.png"
    wait_until 30 bar_settled || fail "the top bar never settled after the overview"
    mv "$WORK/bar-last.png" "$WORK/topbar-before.png"
    read -r CLOCK_LEFT CLOCK_RIGHT < <(clock_columns "$WORK/topbar-before.png")
    log "top bar settled; the clock takes columns $CLOCK_LEFT to $CLOCK_RIGHT"
}
