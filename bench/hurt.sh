#!/usr/bin/env bash
# Peak memory and time of the chapter reader on books built to hurt it, and
# of a custom --heading pattern on the same book in GBK, UTF-8 and UTF-16:
#
#   blank   three chapters, the third followed by BLANK_MIB MiB of blank
#           lines, then text and a fourth: --chapters=1 and --size=500
#           --cut=chapter
#   dense   BYTES bytes of chapters of about 1000 bytes each: --chapters=1
#   many    100,000 chapters of about 1000 bytes each: --chapters=1, with
#           --name=title, and --dry-run --chapters=1 --name=title
#   long    a chapter whose text is one line of 60 MB between two others:
#           --size=500 --cut=chapter
#   lone CR 80 MB of chapters whose lines end in a lone CR (which ends no
#           line, so the book is one line): --size=500 --cut=chapter
#   bench   the bench book: --to=utf-8 --size=65536
#   every   every line a heading (第N章), BYTES bytes: --list-chapters
#   alter   headings alternating with a short line of text, BYTES bytes:
#           --list-chapters and --size=500 --cut=chapter
#   pattern the bench book (quillan_bookgen --headings, GBK) of BYTES bytes
#           and its UTF-8 and UTF-16LE copies: --list-chapters --heading=P
#
# and then EPUB books against the memory the README promises, 16 MiB and 64
# bytes for each heading: a line of LINE_MB MB (GBK) in a chapter, the bench
# book and the dense one (about 100,000 headings at the default size) as one
# book each, and with QUILLAN_HURT_EPUB_BIG_BYTES a bench book of that size
# too; and how long the whole-book EPUB of the bench book takes to end after
# SIGINT while its zip is written, against a limit of 100 ms and against
# removing a copy of its UTF-8 text, which the stop must do with the pages it
# spilled (the floor).
#
# A measurement, not a test: it prints Markdown tables (median wall time of
# RUNS runs, peak resident memory of the last, and the most the README lets a
# split hold: 16 MiB and 64 bytes a heading) and exits 0 whatever the
# figures.
#
#   bash bench/hurt.sh [QUILLAN [BOOKGEN]]
#
# QUILLAN defaults to build/native/cli/quillan and BOOKGEN to
# build/native/bench/quillan_bookgen (the release build). Settings
# (environment): QUILLAN_HURT_BYTES (default 100000000), QUILLAN_HURT_BLANK_MIB
# (default 120), QUILLAN_HURT_LINE_MB (default 60), QUILLAN_HURT_RUNS
# (default 3), QUILLAN_HURT_EPUB_BIG_BYTES (default none; 1073741824 adds a
# 1 GiB bench book), QUILLAN_HURT_DIR (scratch folder, default a new one under
# TMPDIR, removed at the end).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quillan=${1:-$root/build/native/cli/quillan}
bookgen=${2:-$root/build/native/bench/quillan_bookgen}
bytes=${QUILLAN_HURT_BYTES:-100000000}
blank_mib=${QUILLAN_HURT_BLANK_MIB:-120}
runs=${QUILLAN_HURT_RUNS:-3}
line_mb=${QUILLAN_HURT_LINE_MB:-60}
big_bytes=${QUILLAN_HURT_EPUB_BIG_BYTES:-}
for program in "$quillan" "$bookgen"; do
    [ -x "$program" ] || {
        echo "hurt: no program at $program; build the release preset" \
            "(cmake --preset native && cmake --build --preset native" \
            "--target quillan quillan_bookgen)" >&2
        exit 2
    }
done
if [ -n "${QUILLAN_HURT_DIR:-}" ]; then
    work=$QUILLAN_HURT_DIR
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-hurt.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
pattern='第[一二三四五六七八九十百千零〇两]+章'

# The books, made once and kept in the scratch folder.
python3 - "$work" "$bytes" "$blank_mib" "$line_mb" <<'EOF'
import os, sys
work, size, blank_mib, line_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def write(name, make):
    path = os.path.join(work, name)
    if os.path.exists(path):
        return
    with open(path + '.part', 'wb') as out:
        make(out)
    os.replace(path + '.part', path)
def blank(out):
    text = '　　天色暗了下来。\n'.encode() * 50
    out.write('第1章\n'.encode() + text + '第2章\n'.encode() + text + '第3章\n'.encode())
    out.write(b'\n' * (blank_mib * 1024 * 1024))
    out.write(text + '第4章\n'.encode() + text)
def numbered(out, line):
    written, number, chunk = 0, 1, []
    while written < size:
        piece = line(number)
        chunk.append(piece)
        written += len(piece)
        number += 1
        if len(chunk) == 100000:
            out.write(b''.join(chunk))
            chunk = []
    out.write(b''.join(chunk))
write('every.txt', lambda out: numbered(out, lambda n: ('第%d章\n' % n).encode()))
write('alter.txt', lambda out: numbered(out, lambda n: ('第%d章\n正文。\n' % n).encode()))
write('blank.txt', blank)
def dense(out):
    text = ('　　天色暗了下来，雨落在老城的石板路上。' * 16 + '\n').encode()
    numbered(out, lambda n: ('第%d章\n' % n).encode() + text)
write('dense.txt', dense)
def long_line(out):
    out.write('第1章\n　　'.encode('gbk'))
    out.write('天色暗了下来，雨落在老城的石板路上。'.encode('gbk') * (line_mb * 1000000 // 36))
    out.write('\n第2章\n正文。\n'.encode('gbk'))
write('line.txt', long_line)
def many(out):
    text = ('　　天色暗了下来，雨落在老城的石板路上。' * 16 + '\n').encode()
    out.write(b''.join(('第%d章\n' % n).encode() + text for n in range(1, 100001)))
write('many.txt', many)
def long_line(out):
    text = '　　天色暗了下来。\n'.encode() * 50
    line = '天色暗了下来，雨落在老城的石板路上。'.encode()
    out.write('第1章\n'.encode() + text + '第2章\n'.encode())
    for _ in range(60 * 1000 * 1000 // (len(line) * 10000)):
        out.write(line * 10000)
    out.write(b'\n' + '第3章\n'.encode() + text)
write('long.txt', long_line)
def lone_cr(out):
    text = ('　　天色暗了下来，雨落在老城的石板路上。' * 4 + '\r').encode() * 20
    written, number = 0, 1
    while written < 80 * 1000 * 1000:
        chapter = ('第%d章\r' % number).encode() + text
        out.write(chapter)
        written += len(chapter)
        number += 1
write('lonecr.txt', lone_cr)
EOF
[ -f "$work/gbk.txt" ] || "$bookgen" --headings "$work/gbk.txt" "$bytes" >/dev/null
[ -f "$work/utf8.txt" ] || iconv -c -f GB18030 -t UTF-8 "$work/gbk.txt" >"$work/utf8.txt"
[ -f "$work/utf16.txt" ] || {
    iconv -c -f GB18030 -t UTF-16LE "$work/gbk.txt" >"$work/utf16.txt"
}
if [ -n "$big_bytes" ]; then
    [ -f "$work/big.txt" ] || "$bookgen" --headings "$work/big.txt" "$big_bytes" >/dev/null
    [ -f "$work/big-utf8.txt" ] || iconv -c -f GB18030 -t UTF-8 "$work/big.txt" >"$work/big-utf8.txt"
fi

# Median wall seconds of `runs` runs of a command, and the peak memory (MiB)
# of the last; the command's output goes to the scratch folder.
measure() {
    local times=() run
    for ((run = 0; run < runs; run++)); do
        rm -rf "$work/out" && mkdir "$work/out"
        /usr/bin/time -f '%e %M' -o "$work/time" bash -c "$1" >/dev/null 2>"$work/err" || true
        times+=("$(cat "$work/time")")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" \
        'NR == int((n + 1) / 2) { m = $1 } END { printf "%.2f | %.1f", m, $2 / 1024 }'
}

# The most a split may hold: 16 MiB, and 64 bytes for each of `headings`.
limit() { awk -v h="$1" 'BEGIN { printf "%.1f", 16 + h * 64 / 1048576 }'; }
every_headings=$(grep -c . "$work/every.txt")
alter_headings=$(grep -c '章' "$work/alter.txt")
dense_headings=$(grep -c '章' "$work/dense.txt")

echo "| book | command | seconds | peak MiB | limit MiB |"
echo "|---|---|---:|---:|---:|"
row() { echo "| $1 | \`$2\` | $(measure "$3") | $(limit "${4:-0}") |"; }
row "a heading, then $blank_mib MiB of blank lines" "--chapters=1" \
    "'$quillan' --quiet --chapters=1 '$work/blank.txt' '$work/out/'"
row "a heading, then $blank_mib MiB of blank lines" "--size=500 --cut=chapter" \
    "'$quillan' --quiet --size=500 --cut=chapter '$work/blank.txt' '$work/out/'"
row "chapters of about 1000 bytes, $bytes bytes" "--chapters=1" \
    "'$quillan' --quiet --chapters=1 '$work/dense.txt' '$work/out/'" "$dense_headings"
row "100,000 chapters of about 1000 bytes" "--chapters=1" \
    "'$quillan' --quiet --chapters=1 '$work/many.txt' '$work/out/'" 100000
row "100,000 chapters of about 1000 bytes" "--chapters=1 --name=title" \
    "'$quillan' --quiet --chapters=1 --name=title '$work/many.txt' '$work/out/'" 100000
row "100,000 chapters of about 1000 bytes" "--dry-run --chapters=1 --name=title" \
    "'$quillan' --dry-run --chapters=1 --name=title '$work/many.txt' '$work/out/'" 100000
row "a chapter of one line of 60 MB" "--size=500 --cut=chapter" \
    "'$quillan' --quiet --size=500 --cut=chapter '$work/long.txt' '$work/out/'" 3
row "80 MB of lines ended by a lone CR" "--size=500 --cut=chapter" \
    "'$quillan' --quiet --size=500 --cut=chapter '$work/lonecr.txt' '$work/out/'"
row "bench book, gbk, $bytes bytes" "--to=utf-8 --size=65536" \
    "'$quillan' --quiet --encoding=gbk --to=utf-8 --size=65536 '$work/gbk.txt' '$work/out/'"
row "every line a heading, $bytes bytes" "--list-chapters" \
    "'$quillan' --list-chapters '$work/every.txt'" "$every_headings"
row "headings alternating with text, $bytes bytes" "--list-chapters" \
    "'$quillan' --list-chapters '$work/alter.txt'" "$alter_headings"
row "headings alternating with text, $bytes bytes" "--size=500 --cut=chapter" \
    "'$quillan' --quiet --size=500 --cut=chapter '$work/alter.txt' '$work/out/'" "$alter_headings"
# The bench book's random characters are told by no detector: its encoding
# is named, as bench/run.sh does.
for copy in gbk:gbk utf8:utf-8 utf16:utf-16le; do
    row "bench book, ${copy%%:*}, $bytes bytes" "--list-chapters --heading=P" \
        "'$quillan' --list-chapters --encoding=${copy#*:} --heading='$pattern' '$work/${copy%%:*}.txt'"
done
echo
echo "P is \`$pattern\`; $every_headings headings in the book of every line" \
    "a heading, $alter_headings in the alternating one," \
    "$dense_headings in the one of chapters of about 1000 bytes."

# EPUB books against the promise: peak resident memory within 16 MiB and 64
# bytes a heading.
echo
echo "| EPUB book | headings | seconds | peak MiB | limit MiB | within |"
echo "|---|---:|---:|---:|---:|---|"
epub_row() {
    local headings figures peak limit
    headings=$("$quillan" --list-chapters $3 "$work/$2" 2>/dev/null | wc -l)
    figures=$(measure "'$quillan' --quiet --format=epub $3 '$work/$2' '$work/out/'")
    peak=${figures##* }
    limit=$(awk -v h="$headings" 'BEGIN { printf "%.1f", 16 + h * 64 / 1048576 }')
    echo "| $1 | $headings | $figures | $limit | $(awk -v p="$peak" -v l="$limit" \
        'BEGIN { print (p <= l ? "yes" : "NO") }') |"
}
epub_row "a line of $line_mb MB (GBK) in a chapter" line.txt --encoding=gbk
epub_row "bench book, gbk, $bytes bytes" gbk.txt --encoding=gbk
epub_row "chapters of about 1000 bytes, $bytes bytes" dense.txt ""
if [ -n "$big_bytes" ]; then
    epub_row "bench book, gbk, $big_bytes bytes" big.txt --encoding=gbk
fi

# Ending on SIGINT while the zip is written: from the signal to the end of
# the process, against removing a copy of the book's UTF-8 text, about as
# large as the pages it spilled, in the same run.
stop_row() {
    python3 - "$quillan" "$work/$1" "$work/$2" "$work/out" "$runs" <<'EOF'
import os, shutil, signal, statistics, subprocess, sys, time
quillan, book, utf8, out, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
stops, removals = [], []
for run in range(runs):
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    copy = os.path.join(out, 'copy')
    shutil.copyfile(utf8, copy)
    started = time.monotonic()
    os.remove(copy)
    removals.append((time.monotonic() - started) * 1000)
    process = subprocess.Popen(
        [quillan, '--quiet', '--format=epub', '--encoding=gbk', book, out + '/'])
    # The zip is written to the book's temporary file, empty until then.
    def zipping():
        for name in os.listdir(out):
            try:
                if name.endswith('.epub') and os.path.getsize(os.path.join(out, name)) > 0:
                    return True
            except FileNotFoundError:
                pass
        return False
    while not zipping() and process.poll() is None:
        time.sleep(0.002)
    time.sleep(0.3)
    started = time.monotonic()
    process.send_signal(signal.SIGINT)
    process.wait()
    stops.append((time.monotonic() - started) * 1000)
    if os.listdir(out):
        print('hurt: left behind:', os.listdir(out), file=sys.stderr)
print('%.0f | %.0f | %.0f' % (statistics.median(stops), max(stops), statistics.median(removals)))
EOF
}
echo
echo "| EPUB book stopped while zipped | median ms | slowest ms | removing its UTF-8 text, ms | limit ms |"
echo "|---|---:|---:|---:|---:|"
echo "| bench book, gbk, $bytes bytes | $(stop_row gbk.txt utf8.txt) | 100 |"
if [ -n "$big_bytes" ]; then
    echo "| bench book, gbk, $big_bytes bytes | $(stop_row big.txt big-utf8.txt) | 100 |"
fi
