#!/usr/bin/env bash
# Two builds of quillan, the same pieces: runs both on books of every
# encoding and line end (CR LF, LF only, lone CRs, bytes that are no
# character, lines across the 256 KiB blocks) with the text cuts, the
# conversions and the byte cut, and fails, naming the command, where their
# pieces or their printed report differ in a byte. A check of a change
# meant to keep every output as it was; not part of the test run.
#
#   bash bench/same-output.sh OLD_QUILLAN NEW_QUILLAN [BYTES]
#
# BYTES: the size of the generated GBK book the others are made from
# (default 3000000). Needs iconv.
set -euo pipefail

old=$1
new=$2
bytes=${3:-3000000}
root=$(cd "$(dirname "$0")/.." && pwd)
bookgen=${QUILLAN_BOOKGEN:-$root/build/native/bench/quillan_bookgen}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-same.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The books: GBK with CR LF and with LF only, and from it UTF-8 (with a
# mark too), UTF-16 both ways and Big5 (what Big5 lacks left out), each
# also with a lone CR and a few bytes that are no character put in.
"$bookgen" --prose "$work/gbk.txt" "$bytes" 35
"$bookgen" --lf --prose "$work/gbk-lf.txt" "$bytes" 36
iconv -f GB18030 -t UTF-8 "$work/gbk.txt" >"$work/utf8.txt"
iconv -f GB18030 -t UTF-8 "$work/gbk-lf.txt" >"$work/utf8-lf.txt"
{ printf '\xEF\xBB\xBF'; cat "$work/utf8.txt"; } >"$work/utf8-mark.txt"
iconv -f UTF-8 -t UTF-16LE "$work/utf8.txt" >"$work/utf16le.txt"
iconv -f UTF-8 -t UTF-16BE "$work/utf8-lf.txt" >"$work/utf16be.txt"
iconv -c -f UTF-8 -t BIG5 "$work/utf8.txt" >"$work/big5.txt" || true
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(35)
for name, bad in (('gbk', [b'\x80', b'\xff', b'\x81\x30', b'\xfe']),
                  ('utf8', [b'\x80', b'\xc0\x80', b'\xed\xa0\x80', b'\xf4\x90\x80\x80', b'\xe4\xb8']),
                  ('big5', [b'\x80', b'\xff', b'\xa4']),
                  ('utf16le', [b'\x00\xd8', b'\x00\xdc'])):
    data = bytearray(open(f'{work}/{name}.txt', 'rb').read())
    step = 2 if name.startswith('utf16') else 1
    for n in range(300):
        at = random.randrange(0, len(data) // step) * step
        data[at:at] = random.choice(bad)
    for n in range(50):  # lone CRs, and a CR LF pair across a block's end
        at = random.randrange(0, len(data) // step) * step
        data[at:at] = b'\r\x00' if step == 2 else b'\r'
    if step == 1:
        edge = 256 * 1024
        data[edge - 1:edge - 1] = b'\r\n'
    open(f'{work}/{name}-bad.txt', 'wb').write(bytes(data))
PY

declare -A encoding=(
    [gbk]=gbk [gbk-lf]=gbk [gbk-bad]=gbk [utf8]=utf-8 [utf8-lf]=utf-8 [utf8-mark]=utf-8
    [utf8-bad]=utf-8 [utf16le]=utf-16le [utf16le-bad]=utf-16le [utf16be]=utf-16be
    [big5]=big5 [big5-bad]=big5
)
commands=(
    "--size=500" "--size=37" "--parts=10" "--chars=20000" "--size=200 --cut=char"
    "--size=64 --cut=line" "--parts=7 --cut=line" "--parts=3 --cut=char" "--chars=5000 --cut=char"
    "--chars=3000 --cut=line" "--size=500 --to=utf-8" "--size=33 --to=utf-8 --cut=line"
    "--size=100 --to=utf-8-bom" "--chars=4000 --to=utf-8" "--parts=4 --to=utf-8"
    "--size=120 --to=gb18030" "--size=250 --cut=chapter" "--chapters=3" "--format=epub"
    "--format=epub --chapters=4" "--format=epub --cut=chapter --size=300"
)
failed=0
runs=0
for book in "${!encoding[@]}"; do
    for command in "${commands[@]}"; do
        read -r -a args <<<"$command --encoding=${encoding[$book]}"
        for side in old new; do
            program=$old
            [[ $side == new ]] && program=$new
            rm -rf "$work/$side" && mkdir "$work/$side"
            "$program" "${args[@]}" "$work/$book.txt" "$work/$side/" >"$work/$side.out" 2>&1 || true
        done
        runs=$((runs + 1))
        if ! diff -r -q "$work/old" "$work/new" >/dev/null || ! cmp -s "$work/old.out" "$work/new.out"; then
            echo "differs: $book: quillan ${args[*]}"
            failed=1
        fi
    done
done
echo "same-output: $runs commands compared"
exit "$failed"
