#!/usr/bin/env bash
# Conversion between simplified and traditional Chinese while cutting:
# `quillan --convert=s2t --size=500 --cut=line` on a UTF-8 book against its
# peer, `opencc -c s2t` followed by `quillan --size=500 --cut=line` on the
# converted book, in paired rounds (each round runs both, the first of them
# alternating), reporting each round's ratio and their median; then the peak
# resident memory of the converting split at two book sizes, beside that of
# the dictionaries alone (`quillan --convert=s2t` on a book of one line). A
# measurement, not a test: it prints the figures and exits 0 whatever they
# are.
#
#   bash bench/convert.sh
#
# Settings (environment):
#   QUILLAN_CONVERT_BYTES  the UTF-8 book's size, about (default 100000000)
#   QUILLAN_CONVERT_RUNS   rounds, at least 3 (default 5)
#   QUILLAN_CONVERT_CONFIG the configuration (default s2t)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bytes=${QUILLAN_CONVERT_BYTES:-100000000}
runs=${QUILLAN_CONVERT_RUNS:-5}
config=${QUILLAN_CONVERT_CONFIG:-s2t}
((runs >= 3)) || { echo "convert: QUILLAN_CONVERT_RUNS must be at least 3" >&2; exit 2; }
command -v opencc >/dev/null || { echo "convert: no opencc; bash scripts/setup.sh installs it" >&2; exit 2; }

cmake --preset native >/dev/null
cmake --build --preset native -j3 --target quillan quillan_bookgen >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen

work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-convert.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A simplified book in UTF-8, which opencc reads: the generator's GBK prose,
# converted once (two bytes a character become three).
"$bookgen" --prose --headings "$work/book.gbk" "$((bytes * 2 / 3))"
iconv -f GB18030 -t UTF-8 "$work/book.gbk" >"$work/book.txt"
rm "$work/book.gbk"
cat "$work/book.txt" >/dev/null  # the page cache warm for every round

# Seconds of a shell command, into a fresh output folder.
seconds() {
    rm -rf "$work/out" "$work/converted.txt" && mkdir "$work/out"
    local start end
    start=$(date +%s.%N)
    bash -c "$1"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

together="'$quillan' -q --convert=$config --size=500 --cut=line '$work/book.txt' '$work/out/'"
apart="opencc -c $config -i '$work/book.txt' -o '$work/converted.txt' &&
       '$quillan' -q --size=500 --cut=line '$work/converted.txt' '$work/out/'"

seconds "$together" >/dev/null  # unrecorded
ratios=()
echo "convert: $(stat -c %s "$work/book.txt") bytes of UTF-8, --convert=$config --size=500 --cut=line, $(nproc) cores"
for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
        one=$(seconds "$together")
        two=$(seconds "$apart")
    else
        two=$(seconds "$apart")
        one=$(seconds "$together")
    fi
    ratio=$(echo "$one / $two" | bc -l)
    ratios+=("$ratio")
    printf 'round %d: --convert %.2f s, opencc then quillan %.2f s, ratio %.3f\n' \
        "$round" "$one" "$two" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
printf 'median ratio --convert / (opencc then quillan): %.3f\n' "$median"

# Peak resident memory in MiB of quillan's command on `book`.
peak_mib() {
    rm -rf "$work/out" && mkdir "$work/out"
    /usr/bin/time -f "%M" -o "$work/time" "$quillan" -q "$@" "$work/out/" >/dev/null 2>&1 || true
    # The figure is the last line: a status that is not 0 comes before it.
    tail -n 1 "$work/time" | awk '{ printf "%.1f", $1 / 1024 }'
}
printf '头发\n' >"$work/line.txt"
head -n "$(($(wc -l <"$work/book.txt") / 10))" "$work/book.txt" >"$work/tenth.txt"
echo "peak MiB, dictionaries alone (a book of one line): $(peak_mib --convert="$config" --size=500 "$work/line.txt")"
echo "peak MiB, a tenth of the book: $(peak_mib --convert="$config" --size=500 --cut=line "$work/tenth.txt")"
echo "peak MiB, the whole book: $(peak_mib --convert="$config" --size=500 --cut=line "$work/book.txt")"
echo "peak MiB, the whole book, --chapters=1 --name=title: $(peak_mib --convert="$config" --chapters=1 --name=title "$work/book.txt")"
