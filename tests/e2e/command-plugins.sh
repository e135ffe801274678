#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end for panels and bars that show a command's output: xfce4-panel with xfce4-genmon-plugin running
# `corvane --print genmon` every second draws the whole label line and follows its changes; `corvane --watch
# --format waybar` (no display, no panel) prints one JSON line per change and ends with status 0 when its reader
# closes the pipe. The figures come from a fixture tree (CORVANE_ROOT) that the script changes.
#
#   tests/e2e/command-plugins.sh path/to/corvane
source "$(dirname "$0")/desktop.sh"
begin_session "$0" "$@"

start_x
export CORVANE_ROOT="$WORK/root"
mkdir -p "$CORVANE_ROOT"
cp -r "$(dirname "$0")/../fixtures/desktop-16cpu-zram/." "$CORVANE_ROOT/"
mkdir -p "$XDG_CONFIG_HOME/corvane"
printf '[General]\nappLanguage=en\n' > "$XDG_CONFIG_HOME/corvane/corvane.conf"

# One panel along the top: the tray, and genmon with the program's command, no title, and an explicit font
# (genmon's "(default)" has drawn nothing).
channels="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
mkdir -p "$channels" "$XDG_CONFIG_HOME/xfce4/panel"
cat > "$channels/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
    <property name="plugin-3" type="string" value="genmon"/>
  </property>
</channel>
XML
cat > "$XDG_CONFIG_HOME/xfce4/panel/genmon-3.rc" <<RC
Command=$CORVANE --print genmon
UseLabel=0
Text=
UpdatePeriod=1000
Font=DejaVu Sans 10
RC

"$CORVANE" >"$WORK/corvane.log" 2>&1 &
APP=$!
wait_for 10 bus_has org.corvane.Corvane || fail "the program did not start: $(cat "$WORK/corvane.log")"
# No reader yet: the program keeps no label file (a label goes out within a cycle of the start).
sleep "$(scaled 1.5)"
[[ ! -e $XDG_RUNTIME_DIR/corvane/label.genmon ]] || fail "label.genmon written with no reader"
# The first --print asks for the files and prints what comes; they are there from then on.
wait_until 10 "$CORVANE" --print genmon || fail "--print genmon got no label: $(cat "$WORK/corvane.log")"
[[ -s $XDG_RUNTIME_DIR/corvane/label.txt ]] || fail "--print brought no label.txt"
log "no label files before the first --print, all three after it"
"$CORVANE" --print genmon | grep -q '^<txt>In use .*</txt><tool>In use .*</tool><txtclick>.*</txtclick>$' \
    || fail "--print genmon: $("$CORVANE" --print genmon 2>&1)"
log "--print genmon: $("$CORVANE" --print genmon)"
start_panel

# The panel strip's columns whose pixels stand out from the panel's background: the tray's cell and genmon's
# text. Prints the text's extent (first and last column right of the tray) and a checksum of the strip.
genmon_text() {
    import -window root -crop 1280x30+0+0 "$WORK/strip.png"
    python3 - "$WORK/strip.png" <<'PY'
import collections, hashlib, subprocess, sys
pixels = subprocess.run(["convert", sys.argv[1], "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
grid = {}
for line in pixels.splitlines()[1:]:
    where, rest = line.split(":", 1)
    x, y = (int(v) for v in where.split(","))
    grid[x, y] = tuple(int(v) for v in rest.split("(")[1].split(")")[0].split(",")[:3])
background = collections.Counter(grid.values()).most_common(1)[0][0]
columns = sorted({x for (x, y), rgb in grid.items() if x >= 40 and sum(abs(a - b) for a, b in zip(rgb, background)) > 150})
if not columns:
    sys.exit(1)
print(columns[0], columns[-1], hashlib.sha1(open(sys.argv[1], "rb").read()).hexdigest())
PY
}
wide_text() { read -r first last _ < <(genmon_text) && ((last - first >= 250)); }
wait_until 15 wide_text || fail "genmon shows no wide line: $(genmon_text || true); $(cat "$WORK/panel.log")"
read -r first last before < <(genmon_text)
[[ -n ${E2E_SCREENSHOTS:-} ]] && cp "$WORK/strip.png" "$E2E_SCREENSHOTS/genmon.png"
log "genmon draws the line over $((last - first + 1)) px (x $first to $last)"

# Installed memory doubled (31 GB to 62 GB): the line changes, in the file and then on the panel at its next period.
old=$("$CORVANE" --print text)
sed -i 's/^MemTotal:.*/MemTotal:       65530864 kB/' "$CORVANE_ROOT/proc/meminfo"
wait_for 10 bash -c "[[ \$('$CORVANE' --print text) != '$old' ]]" || fail "label.txt never changed: $old"
log "label.txt now: $("$CORVANE" --print text)"
changed() { read -r _ _ now < <(genmon_text) && [[ $now != "$before" ]]; }
wait_until 10 changed || fail "genmon did not follow the change"
log "genmon follows the change"

# A clean end removes the files; --print then exits with 3.
kill -TERM "$APP"
wait "$APP" || fail "the program did not end cleanly on SIGTERM"
[[ ! -e $XDG_RUNTIME_DIR/corvane/label.genmon ]] || fail "label.genmon left behind"
status=0
"$CORVANE" --print genmon >/dev/null 2>&1 || status=$?
((status == 3)) || fail "--print without an instance exits with $status, not 3"
log "files gone at the end; --print exits with 3"

# --watch for waybar, with no display: every line a JSON object with waybar's keys; a change gives a new line;
# closing the pipe ends it with status 0.
python3 - "$CORVANE" "$CORVANE_ROOT/proc/meminfo" "$(scaled 10)" <<'PY' || fail "--watch --format waybar"
import json, os, selectors, subprocess, sys
corvane, meminfo, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
watch = subprocess.Popen([corvane, "--watch", "--format", "waybar"], stdout=subprocess.PIPE, env=environment)
select = selectors.DefaultSelector()
select.register(watch.stdout, selectors.EVENT_READ)
def line():
    if not select.select(limit):
        sys.exit(f"no line within {limit} s")
    text = watch.stdout.readline()
    entry = json.loads(text)
    assert set(entry) == {"text", "tooltip", "percentage", "class"}, entry
    assert isinstance(entry["percentage"], int) and 0 <= entry["percentage"] <= 100, entry
    assert entry["class"][0] in ("nominal", "fair", "serious", "critical", "unknown"), entry
    return entry
first = line()
assert "In use" in first["text"] and "/\u200962GB" in first["text"], first
with open(meminfo) as f:
    text = f.read()
with open(meminfo, "w") as f:
    f.write(text.replace("65530864", "32765432"))
second = line()
while second["text"] == first["text"]:
    second = line()
assert "/\u200931GB" in second["text"], second
watch.stdout.close()
status = watch.wait(timeout=limit)
assert status == 0, f"--watch ended with {status} once its reader went"
print(f"  --watch: {first['text']!r} then {second['text']!r}, status {status}", file=sys.stderr)
PY
log "--watch --format waybar: JSON lines that follow the change, status 0 at the pipe's end"
echo "PASS"
