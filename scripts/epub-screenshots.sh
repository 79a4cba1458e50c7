#!/usr/bin/env bash
# Takes the README's picture of an EPUB book as a reader shows it: converts
# docs/samples/long-night.txt with the native quillan, opens the book in
# Debian's foliate on a virtual display of its own (Xvfb), a phone's shape,
# and writes docs/epub-reader.png: the title page, a chapter's page and the
# contents, side by side. Made once for the docs, not a check.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# QUILLAN names a quillan built already; else the native build's is made.
quillan=${QUILLAN:-build/native/cli/quillan}
if [ -z "${QUILLAN:-}" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j3 --target quillan
fi
work=$(mktemp -d)
foliate_pid=
source scripts/virtual-display.sh
cleanup() {
  [ -z "$foliate_pid" ] || kill "$foliate_pid" 2>/dev/null || true
  quillan_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

SOURCE_DATE_EPOCH=1700000000 "$quillan" -q --format=epub docs/samples/long-night.txt "$work/"
# A home of its own: foliate keeps where a book was left, and opens it there.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local
mkdir -p "$HOME"
quillan_start_virtual_display 800x1000x24
foliate "$work/long-night.epub" >/dev/null 2>&1 &
foliate_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --class foliate 2>/dev/null | tail -1) || true
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "epub-screenshots: foliate showed no window" >&2; exit 1; }
xdotool windowsize "$window" 460 800
xdotool windowmove "$window" 0 0
sleep 6  # the book laid out anew at that size
# No window manager hands out the focus: it is given to the window.
shot() {
  xdotool windowfocus "$window"
  [ -z "${1-}" ] || xdotool key "$1"
  sleep 2
  import -window root -crop 470x810+0+0 +repage "$work/$2.png"
}
shot "" title
shot Right volume
shot Right chapter
shot F9 contents
convert "$work/title.png" "$work/chapter.png" "$work/contents.png" +append -strip \
  docs/epub-reader.png
echo "epub-screenshots: docs/epub-reader.png"
