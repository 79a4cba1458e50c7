#!/usr/bin/env bash
# The readers' window's survey of a book (quillan_survey: its chapters listed
# and its text counted, as the window does when the book is opened) against
# `quillan --list-chapters` of the same book, in paired rounds (each round
# runs both, the first of them alternating), reporting each round's times,
# their ratio and the median ratio. A measurement, not a test: it prints the
# figures and exits 0 whatever they are.
#
#   bash bench/survey.sh
#
# Settings (environment):
#   QUILLAN_SURVEY_BYTES  the book's size (default 20000000)
#   QUILLAN_SURVEY_RUNS   rounds, at least 3 (default 7)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bytes=${QUILLAN_SURVEY_BYTES:-20000000}
runs=${QUILLAN_SURVEY_RUNS:-7}
((runs >= 3)) || { echo "survey: QUILLAN_SURVEY_RUNS must be at least 3" >&2; exit 2; }

cmake --preset native >/dev/null
cmake --build --preset native -j3 --target quillan quillan_bookgen quillan_survey >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen
survey=$root/build/native/bench/quillan_survey

work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-survey.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bookgen" --headings --prose "$work/book.txt" "$bytes"
cat "$work/book.txt" >/dev/null  # the page cache warm for every round

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
listing() { seconds "$quillan" --list-chapters "$work/book.txt"; }
surveying() { seconds "$survey" "$work/book.txt"; }

listing >/dev/null
surveying >/dev/null  # unrecorded
echo "survey: a book of $bytes bytes, $("$survey" "$work/book.txt")"
ratios=()
for ((round = 0; round < runs; ++round)); do
    if ((round % 2 == 0)); then
        listed=$(listing)
        surveyed=$(surveying)
    else
        surveyed=$(surveying)
        listed=$(listing)
    fi
    ratio=$(echo "$surveyed / $listed" | bc -l)
    ratios+=("$ratio")
    printf 'round %d: --list-chapters %.3f s, survey %.3f s, ratio %.2f\n' \
        "$round" "$listed" "$surveyed" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
printf 'median ratio survey / --list-chapters: %.2f\n' "$median"
