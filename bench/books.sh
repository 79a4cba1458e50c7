#!/usr/bin/env bash
# Several books in one command: quillan --jobs=J against --jobs=1 on the same
# generated books, in paired rounds (each round runs both, the first of them
# alternating), reporting each round's ratio and their median. A measurement,
# not a test: it prints the figures and exits 0 whatever they are.
#
#   bash bench/books.sh
#
# Settings (environment):
#   QUILLAN_BOOKS_COUNT  books (default 16)
#   QUILLAN_BOOKS_BYTES  each book's size (default 20000000)
#   QUILLAN_BOOKS_JOBS   the --jobs compared with --jobs=1 (default 4)
#   QUILLAN_BOOKS_RUNS   rounds, at least 3 (default 5)
#   QUILLAN_BOOKS_ARGS   the split's options (default --size=500 --cut=line --to=utf-8)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
count=${QUILLAN_BOOKS_COUNT:-16}
bytes=${QUILLAN_BOOKS_BYTES:-20000000}
jobs=${QUILLAN_BOOKS_JOBS:-4}
runs=${QUILLAN_BOOKS_RUNS:-5}
read -r -a options <<<"${QUILLAN_BOOKS_ARGS:---size=500 --cut=line --to=utf-8}"
((runs >= 3)) || { echo "books: QUILLAN_BOOKS_RUNS must be at least 3" >&2; exit 2; }

cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)" --target quillan quillan_bookgen >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen

work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-books.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
sources=()
for ((i = 0; i < count; ++i)); do
    "$bookgen" --prose "$work/in/book$i.txt" "$bytes" "$((20260101 + i))"
    sources+=("$work/in/book$i.txt")
done
cat "${sources[@]}" >/dev/null  # the page cache warm for every round

# Seconds that `quillan --jobs=$1` takes over every book, into a fresh folder.
seconds() {
    rm -rf "$work/out" && mkdir "$work/out"
    local start end
    start=$(date +%s.%N)
    "$quillan" -q "${options[@]}" --jobs="$1" "${sources[@]}" "$work/out/"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

seconds "$jobs" >/dev/null  # unrecorded
ratios=()
echo "books: $count of $bytes bytes, ${options[*]}, $(nproc) cores"
for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
        one=$(seconds 1)
        many=$(seconds "$jobs")
    else
        many=$(seconds "$jobs")
        one=$(seconds 1)
    fi
    ratio=$(echo "$one / $many" | bc -l)
    ratios+=("$ratio")
    printf 'round %d: --jobs=1 %.2f s, --jobs=%d %.2f s, ratio %.2f\n' \
        "$round" "$one" "$jobs" "$many" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
printf 'median ratio --jobs=1 / --jobs=%d: %.2f\n' "$jobs" "$median"
