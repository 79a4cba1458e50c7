#!/usr/bin/env bash
# --clean against the same split without it, on one generated book: paired
# rounds (each round runs both, the first of them alternating), each
# round's ratio of seconds and their median, and the peak memory of each
# (GNU time's maximum resident set size). A measurement, not a test: it
# prints the figures and exits 0 whatever they are.
#
#   bash bench/clean.sh
#
# Settings (environment):
#   QUILLAN_CLEAN_BYTES  the book's size (default 100000000)
#   QUILLAN_CLEAN_RUNS   rounds, at least 3 (default 5)
#   QUILLAN_CLEAN_ARGS   the split's options (default --size=500 --cut=line)
#   QUILLAN_CLEAN_RULES  the cleaning options (default --clean)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bytes=${QUILLAN_CLEAN_BYTES:-100000000}
runs=${QUILLAN_CLEAN_RUNS:-5}
read -r -a options <<<"${QUILLAN_CLEAN_ARGS:---size=500 --cut=line}"
read -r -a rules <<<"${QUILLAN_CLEAN_RULES:---clean}"
((runs >= 3)) || { echo "clean: QUILLAN_CLEAN_RUNS must be at least 3" >&2; exit 2; }

cmake --preset native >/dev/null
cmake --build --preset native -j3 --target quillan quillan_bookgen >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen

work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-clean.XXXXXX")
trap 'rm -rf "$work"' EXIT
book=$work/book.txt
"$bookgen" --headings --prose "$book" "$bytes"
cat "$book" >/dev/null  # the page cache warm for every round

# Seconds and peak kilobytes of one split, with the options given, into a
# fresh folder: "SECONDS KILOBYTES".
measure() {
    rm -rf "$work/out" && mkdir "$work/out"
    /usr/bin/time -f '%e %M' -o "$work/time" "$quillan" -q "${options[@]}" "$@" "$book" \
        "$work/out/" 2>/dev/null
    cat "$work/time"
}

measure >/dev/null  # unrecorded
ratios=()
echo "clean: a book of $bytes bytes, ${options[*]}, ${rules[*]} against none, $(nproc) cores"
for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
        read -r plain plainKb < <(measure)
        read -r cleaned cleanedKb < <(measure "${rules[@]}")
    else
        read -r cleaned cleanedKb < <(measure "${rules[@]}")
        read -r plain plainKb < <(measure)
    fi
    ratio=$(echo "$cleaned / $plain" | bc -l)
    ratios+=("$ratio")
    printf 'round %d: %.2f s plain (%d KiB), %.2f s cleaned (%d KiB), %.3fx\n' \
        "$round" "$plain" "$plainKb" "$cleaned" "$cleanedKb" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
printf 'clean: median %.3fx\n' "$median"
