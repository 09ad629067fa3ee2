#!/usr/bin/env bash
# Builds the x64 programs and starts the utility under Wine on a fresh
# simulated board that counts down, in build/demo/. With a display the window
# opens there; without one it runs on a private Xvfb and writes a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
cmake --preset x64 >/dev/null
programs=(Tarrow_WDT Tarrow_WDT_Utility Tarrow_WDT_Cli SimBoard_Provider SimBoard_Tool)
cmake --build --preset x64 -j"$(nproc)" --target "${programs[@]}"

demo=$root/build/demo
mkdir -p "$demo"
cp build/x64/bin/{Tarrow_WDT_Utility.exe,Tarrow_WDT_Cli.exe,Tarrow_WDT.dll,SimBoard_Tool.exe} "$demo/"
cp build/x64/provider/inpoutx64.dll "$demo/"   # the simulated board, under the provider's name

wine=/usr/lib/wine/wine64
export WINEPREFIX="$demo/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TARROW_SIMBOARD_STATE="Z:$(echo "$demo/board.state" | tr / '\\')"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing a Wine prefix in $WINEPREFIX (once, about 20 s)..."
    "$wine" wineboot -i >/dev/null 2>&1 </dev/null
fi
scripts/wine-fonts.sh "$WINEPREFIX"   # drawn caption buttons, not "0 1 r"

tool() { "$wine" "$demo/SimBoard_Tool.exe" "$@"; }
# A fresh chip: watchdog active, counting down from 120 seconds.
tool reset >/dev/null
tool set 0x30 1 >/dev/null
tool set 0xF1 120 >/dev/null

cat <<TEXT
Simulated board: $demo/board.state. Change it while the utility runs, from
another terminal (the same two variables, then the tool):
  export WINEPREFIX=$WINEPREFIX TARROW_SIMBOARD_STATE='$TARROW_SIMBOARD_STATE'
  $wine $demo/SimBoard_Tool.exe show          # registers, resets, clock
  $wine $demo/SimBoard_Tool.exe set 0xF1 10   # counter to 10
  $wine $demo/SimBoard_Tool.exe driver closed # the provider's driver goes away
TEXT

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Starting the utility on $DISPLAY; close its window to end."
    exec "$wine" "$demo/Tarrow_WDT_Utility.exe"
fi

# No display: a private Xvfb, Wine's desktop window for a frame, a screenshot.
display=300
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
echo "No display: running the utility on Xvfb $DISPLAY."
"$wine" explorer /desktop=demo,360x215 "$demo/Tarrow_WDT_Utility.exe" >/dev/null 2>&1 &
sleep 6   # start-up and a few polling ticks
shot=$demo/utility.png
window=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "demo - Wine desktop".*/\1/p' | head -n 1)
import -window "${window:-root}" "$shot"
echo "Screenshot of the running utility: $shot"
echo "Look at it with: display $shot   (ImageMagick), or open it in any image viewer."
echo "To use the window itself, run this command again from a desktop session (DISPLAY set)."
