#!/usr/bin/env bash
# Takes the README's screenshots: builds Quillan.exe, runs it under Wine on a
# virtual display of its own (Xvfb) and writes docs/screenshot-main.png (the
# main dialog) and docs/screenshot-about.png (the About box over it, opened
# from the system menu with Alt+Space as a user would).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target Quillan
exe=build/windows/app/Quillan.exe
[ -f "$exe" ] || exe=$(find build/windows -name Quillan.exe -print -quit)
[ -n "$exe" ] || { echo "screenshot: no Quillan.exe under build/windows" >&2; exit 1; }

# A prefix of its own: there is no window manager on the virtual display, so
# Wine is told to draw the window frames itself, as Windows would.
export WINEPREFIX="$PWD/build/wineprefix-screenshot"
source scripts/wine-env.sh

source scripts/virtual-display.sh
quillan_pid=
cleanup() {
  [ -z "$quillan_pid" ] || kill "$quillan_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  quillan_stop_virtual_display
}
trap cleanup EXIT
quillan_start_virtual_display 1024x768x24

quillan_wine_prefix
# Nor does any window manager hand out the focus: Wine is told to activate a
# window when it gets the keyboard, without waiting to be asked.
for setting in Decorated UseTakeFocus; do
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$setting" /d N /f >/dev/null 2>&1
done

# Waits up to $1 seconds for a visible window whose name matches $2.
wait_window() {
  local window
  window=$(timeout "$1" xdotool search --sync --onlyvisible --name "$2" | head -n 1) || true
  [ -n "$window" ] || { echo "screenshot: no window named $2 appeared" >&2; exit 1; }
  printf '%s\n' "$window"
}
geometry() { xdotool getwindowgeometry --shell "$1"; }
# Crops the screen to the smallest rectangle around the given windows.
shoot() {
  local output=$1 left=100000 top=100000 right=0 bottom=0 window X Y WIDTH HEIGHT SCREEN
  shift
  for window in "$@"; do
    eval "$(geometry "$window")"
    ((X < left)) && left=$X
    ((Y < top)) && top=$Y
    ((X + WIDTH > right)) && right=$((X + WIDTH))
    ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
  done
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
  echo "screenshot: wrote $output"
}
settle() { sleep 1; }  # lets Wine finish painting before the picture is taken

wine "$exe" >/dev/null 2>&1 &
quillan_pid=$!
main=$(wait_window 60 '^Quillan$')
xdotool windowfocus --sync "$main"
settle
mkdir -p docs
shoot docs/screenshot-main.png "$main"

# The About item is the system menu's last one: Alt+Space, Up, Enter.
xdotool key alt+space
settle
xdotool key Up Return
about=$(wait_window 30 '^关于 Quillan$')
settle
shoot docs/screenshot-about.png "$main" "$about"

xdotool key Escape
settle
xdotool windowfocus --sync "$main"
xdotool key Escape
wait "$quillan_pid" || true
quillan_pid=
