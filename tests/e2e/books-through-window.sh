#!/usr/bin/env bash
# End-to-end: starts QuillanBooks.exe under Wine on the X display with a
# book on its command line, as a drop on its icon does, and drives it with
# xdotool as a user would: Enter cuts the book with the reader's defaults;
# then Alt+C, the arrow keys, Alt+Z and a number choose pieces of 100 KB and
# Enter cuts again. Each time the files must be those that quillan.exe
# writes for the same choices. Escape ends the program, which keeps the
# choices in its settings file.
#
# Usage: books-through-window.sh QUILLANBOOKS_EXE QUILLAN_EXE
# Needs DISPLAY (scripts/test.sh starts Xvfb when there is none), wine,
# xdotool and python3.
set -euo pipefail

books_exe=$1
quillan_exe=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"

fail() {
  echo "FAIL: $*" >&2
  # What the window showed, for the one who reads the failure.
  [ -z "${QUILLAN_E2E_SHOT:-}" ] || import -window root "$QUILLAN_E2E_SHOT" 2>/dev/null || true
  if [ -s "${work:-}/wine.log" ]; then
    echo "Wine's output:" >&2
    tail -n 20 "$work/wine.log" >&2
  fi
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set)"

# ASCII paths with a space: xdotool types Chinese unreliably, and the book's
# own text is Chinese.
work=$(mktemp -d /tmp/quillan-books-e2e.XXXXXX)
books_pid=
cleanup() {
  if [ -n "$books_pid" ] && kill -0 "$books_pid" 2>/dev/null; then
    kill "$books_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# Two volumes of three chapters, GBK, CR LF, some 400 KB.
python3 - "$work/My Book.txt" <<'EOF'
import sys
lines = ["书名：远行", ""]
for volume in ("一", "二"):
    lines.append("第%s卷 风起" % volume)
    for chapter in range(3):
        lines.append("第%d章 夜雨" % (len(lines)))
        lines += ["　　清晨的雨落在老城的石板路上，行人撑着伞匆匆走过。"] * 1200
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("gb18030"))
EOF

wait_for() {
  local until=$((SECONDS + $1))
  shift
  while ((SECONDS < until)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
main_window() { xdotool search --onlyvisible --class 'quillanbooks.exe' | head -n 1; }
# The number of files in a folder, stable over a second.
settled() {
  local before
  [ -d "$1" ] || return 1
  before=$(ls -l "$1" | md5sum)
  sleep 1
  [ "$before" = "$(ls -l "$1" | md5sum)" ] && [ -n "$(ls -A "$1")" ]
}
# quillan.exe with `$@` into $work/tool, then the same files as the window's?
same_as_tool() {
  rm -rf "$work/tool"
  mkdir "$work/tool"
  wine "$quillan_exe" "$@" "$(wine_path "$work/My Book.txt")" "$(wine_path "$work/tool")\\" \
    >>"$work/wine.log" 2>&1 || fail "quillan.exe $* failed"
  diff -r "$work/My Book" "$work/tool" >/dev/null ||
    fail "the window's files differ from those of quillan.exe $*: $(diff -rq "$work/My Book" "$work/tool" | head -n 3)"
  echo "same as quillan.exe $*: $(ls "$work/tool" | wc -l) files"
}

quillan_wine_prefix
settings="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Quillan/reader-window.txt"
rm -f "$settings"
wine "$books_exe" "$(wine_path "$work/My Book.txt")" >"$work/wine.log" 2>&1 &
books_pid=$!
wait_for 60 main_window >/dev/null || fail "the Quillan Books window did not appear"
window=$(main_window)
# Without a window manager nobody hands the keyboard to a new window.
xdotool windowfocus --sync "$window"
sleep 2

# The defaults: whole chapters under 500 KB, named with their titles, UTF-8.
xdotool key Return
wait_for 60 settled "$work/My Book" || fail "Enter wrote no pieces into the book's folder"
same_as_tool --size=500 --cut=chapter --name=title --to=utf-8

# Pieces of 100 KB, cut at line ends, chosen by the keyboard alone.
rm -rf "$work/My Book"
xdotool key alt+c Down Down
xdotool key alt+z
xdotool type --delay 50 100
xdotool key Return
wait_for 60 settled "$work/My Book" || fail "the second Enter wrote no pieces"
same_as_tool --size=100 --cut=line --to=utf-8

xdotool key Escape
wait_for 30 eval '! kill -0 $books_pid 2>/dev/null' || fail "Escape did not end the program"
books_pid=
grep -qx 'txt.cut=size' "$settings" || fail "the settings file does not keep the cut: $(cat "$settings")"
grep -qx 'txt.size=100' "$settings" || fail "the settings file does not keep the size"
echo "PASS: the window cut the book twice as quillan.exe does, and kept its choices"
