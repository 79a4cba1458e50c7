#!/usr/bin/env bash
# Checks the reader's guide that the Windows zip carries as README.txt: UTF-8
# with a byte-order mark and CR LF line ends (so that every Notepad shows it),
# in Chinese and English, telling how to use the readers' window, the dialog
# and bin\quillan.exe, and none of the developer's README (build steps, screenshots).
# Usage: scripts/check-zip-guide.sh README.txt
set -euo pipefail
guide=$1
fail() { echo "check-zip-guide: $guide: $*" >&2; exit 1; }

[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "no UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "not UTF-8"
lines=$(tr -cd '\n' <"$guide" | wc -c)
crlf=$(grep -c $'\r$' "$guide" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$((lines - crlf)) of $lines lines end without CR LF"
[ "$(tail -c 2 "$guide" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the last line has no CR LF"
! grep -q $'\r\r' "$guide" || fail "a line ends in CR CR LF"
for text in 'QuillanBooks.exe' '读书助手' 'Quillan.exe' 'bin\quillan.exe' '文件分割' '已完成文件分割!' '浏览' '分割方式' \
  '--size=400 --cut=line --to=utf-8' '--chapters=1 --name=title' '--list-chapters' \
  '中文说明' 'English' 'e-reader' '电子书阅读器'; do
  grep -qF -- "$text" "$guide" || fail "it does not speak of $text"
done
for text in 'cmake' 'screenshot' 'scripts/' '```' '@PROJECT_VERSION@'; do
  ! grep -qiF -- "$text" "$guide" || fail "it holds the developer's '$text'"
done
grep -qE 'Quillan [0-9]+\.[0-9]+[.0-9]* for Windows' "$guide" || fail "it does not name the version"
echo "check-zip-guide: $guide is a reader's guide"
