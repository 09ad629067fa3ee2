#!/bin/sh
# A picture of the utility as the operator sees it: the real program on the
# simulated board (active, counting down in seconds from 120), inside Wine's
# own desktop window so that it has its frame, caption and buttons.
#
#   scripts/screenshot-utility.sh [BUILD_DIR] [OUTPUT.png]
#
# BUILD_DIR defaults to build/x64 and must hold a built x64 tree (the utility,
# the library, the simulated provider and SimBoard_Tool). OUTPUT defaults to
# BUILD_DIR/utility-screenshot.png. Runs on a display and Wine prefix of its
# own, both removed afterwards, so it never disturbs a test run.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
output=${2:-$build/utility-screenshot.png}
case "$output" in /*) ;; *) output="$PWD/$output" ;; esac

for file in bin/Tarrow_WDT_Utility.exe bin/Tarrow_WDT.dll bin/SimBoard_Tool.exe provider/inpoutx64.dll; do
    [ -f "$build/$file" ] || { echo "missing $build/$file: build the x64 tree first" >&2; exit 1; }
done
for tool in Xvfb import xwininfo /usr/lib/wine/wine64; do
    command -v "$tool" >/dev/null || { echo "needs $tool (xvfb, imagemagick, x11-utils, wine64)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/utility-screenshot.XXXXXX)
xvfb_pid=
cleanup() {
    # Only what this script started: the prefix's own server and the display.
    WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/app"
cp "$build/bin/Tarrow_WDT_Utility.exe" "$build/bin/Tarrow_WDT.dll" "$build/bin/SimBoard_Tool.exe" "$work/app/"
cp "$build/provider/inpoutx64.dll" "$work/app/"

display=200
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

export DISPLAY=":$display" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TARROW_SIMBOARD_STATE="Z:$(echo "$work/app/board.state" | tr / '\\')"
wine=/usr/lib/wine/wine64
echo "preparing a Wine prefix (about 20 s)..."
"$wine" wineboot -i >/dev/null 2>&1
"$root/scripts/wine-fonts.sh" "$WINEPREFIX"   # drawn caption buttons, not "0 1 r"

tool() { "$wine" "$work/app/SimBoard_Tool.exe" "$@"; }
tool reset >/dev/null
tool set 0x30 1 >/dev/null
tool set 0xF1 120 >/dev/null

"$wine" explorer /desktop=utility,360x215 "$work/app/Tarrow_WDT_Utility.exe" >/dev/null 2>&1 &

# Polling has shown itself once the trace holds start-up plus a few ticks.
accesses=0
for _ in $(seq 120); do
    accesses=$(tool show | sed -n 's/.*trace \([0-9]*\).*/\1/p')
    [ "${accesses:-0}" -ge 70 ] && break
    sleep 0.5
done
[ "${accesses:-0}" -ge 70 ] || { echo "the utility did not start polling" >&2; exit 1; }

window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "utility - Wine desktop".*/\1/p' | head -n 1)
[ -n "$window" ] || { echo "no Wine desktop window found" >&2; exit 1; }
import -window "$window" "$output"
echo "$output"
