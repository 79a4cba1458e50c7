#!/usr/bin/env bash
# Takes the README's screenshots of the readers' window: builds
# QuillanBooks.exe, runs it under Wine on a virtual display of its own
# (Xvfb) with a Chinese book on its command line and writes
# docs/screenshot-books.png (in English) and docs/screenshot-books-zh.png
# (the same window in Simplified Chinese). The dialog's own screenshots are
# scripts/screenshot.sh's, and stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target QuillanBooks
exe=build/windows/app/QuillanBooks.exe

# A prefix of its own, where Wine draws the window frames itself: there is
# no window manager on the virtual display.
export WINEPREFIX="$PWD/build/wineprefix-screenshot"
source scripts/wine-env.sh
source scripts/virtual-display.sh
work=$(mktemp -d /tmp/quillan-books-shot.XXXXXX)
books_pid=
cleanup() {
  [ -z "$books_pid" ] || kill "$books_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  quillan_stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
quillan_start_virtual_display 1280x800x24
quillan_wine_prefix
for setting in Decorated UseTakeFocus; do
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$setting" /d N /f >/dev/null 2>&1
done

# The book: three volumes of chapters, GBK, as readers have them.
python3 - "$work/Shanhe.txt" <<'EOF'
import sys
numerals = "一二三四五六七八九十"
titles = ["夜雨", "归人", "旧约", "远山", "孤灯", "长亭"]
lines = ["书名：山河远行记", "作者：林青", ""]
chapter = 0
for volume, name in zip(numerals, ["初入江湖", "风起云涌", "山河归处"]):
    lines.append("第%s卷 %s" % (volume, name))
    for _ in range(5):
        chapter += 1
        lines.append("第%d章 %s" % (chapter, titles[chapter % len(titles)]))
        lines += ["　　清晨的雨落在老城的石板路上，行人撑着伞匆匆走过。",
                  "　　他站在桥头，望着远处的山影，想起了多年前的那个约定。"] * 300
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("gb18030"))
EOF

shoot() {
  local output=$1 window X Y WIDTH HEIGHT SCREEN
  window=$(timeout 60 xdotool search --sync --onlyvisible --class quillanbooks.exe | head -n 1)
  [ -n "$window" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 3  # the survey, then Wine's painting
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$output"
  echo "screenshot: wrote $output"
  xdotool key Escape
  wait "$books_pid" || true
  books_pid=
}

mkdir -p docs
book='Z:'"${work//\//\\}"'\Shanhe.txt'
wine "$exe" "$book" >/dev/null 2>&1 &
books_pid=$!
shoot docs/screenshot-books.png
# Wine takes the user's language of the interface from the locale it starts
# in; where no Chinese locale is installed, it follows LC_ALL but not LANG.
# The book's path is ASCII, which any locale names.
LC_ALL=zh_CN.UTF-8 wine "$exe" "$book" >/dev/null 2>&1 &
books_pid=$!
shoot docs/screenshot-books-zh.png
