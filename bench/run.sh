#!/usr/bin/env bash
# Measures quillan against GNU split and cat on a generated 1 GiB GBK-style
# book, and writes the figures into docs/PERFORMANCE.md.
#
# Every round runs each command once, each round starting one command
# later, with a fresh output folder prepared before each run; the rounds give
# paired runs, so a ratio is taken within a round and the median over the
# rounds is reported. The page cache is warm: the book is read once before
# the first round, and one round runs unrecorded.
#
# Settings (environment):
#   QUILLAN_BENCH_RUNS   rounds, at least 5 (default 16, two per command)
#   QUILLAN_BENCH_BYTES  size of the book (default 1073741824)
#   QUILLAN_BENCH_DIR    scratch folder (default build/bench-work); removed at the end
#   QUILLAN_BENCH_KEEP   1 keeps the scratch folder and the book
#   QUILLAN_BENCH_REPORT the report file (default docs/PERFORMANCE.md)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${QUILLAN_BENCH_RUNS:-16}
bytes=${QUILLAN_BENCH_BYTES:-1073741824}
work=${QUILLAN_BENCH_DIR:-$root/build/bench-work}
report=${QUILLAN_BENCH_REPORT:-$root/docs/PERFORMANCE.md}
((runs >= 5)) || { echo "bench: QUILLAN_BENCH_RUNS must be at least 5" >&2; exit 2; }

cd "$root"
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target quillan quillan_bookgen >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen

mkdir -p "$work"
book=$work/book.txt
out=$work/out
cleanup() { [ "${QUILLAN_BENCH_KEEP:-0}" = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

echo "bench: generating a book of $bytes bytes"
"$bookgen" "$book" "$bytes"
sync
cat "$book" >/dev/null

# name|command, in the order of each round. Names are the table's labels.
# cat runs twice, first and last: on this kind of machine a single cat run
# now and then takes two or three times as long as the next one, and the
# floor is what the machine can do, so each round's floor is the faster of
# its two cat runs (which makes every ratio against it larger, not smaller).
commands=(
    "cat book > copy|cat '$book' > '$out/copy'"
    "quillan --size=500|'$quillan' --size=500 '$book' '$out/'"
    "split -b 512000|split -b 512000 '$book' '$out/x'"
    "quillan --parts=10|'$quillan' --parts=10 '$book' '$out/'"
    "split -n 10|split -n 10 '$book' '$out/x'"
    "quillan --chars=200000|'$quillan' --chars=200000 '$book' '$out/'"
    "quillan --parts=2|'$quillan' --parts=2 '$book' '$out/'"
    "cat book > copy again|cat '$book' > '$out/copy'"
)
floor="cat (faster of the round's two)"
# quillan mode|peer: the pairs whose ratios are reported.
pairs=(
    "quillan --size=500|split -b 512000"
    "quillan --parts=10|split -n 10"
    "quillan --size=500|$floor"
    "quillan --parts=10|$floor"
    "quillan --chars=200000|$floor"
    "quillan --parts=2|$floor"
)

# The output folder is emptied and the dirty pages of the last run are
# written out before each run, so that no run pays for its predecessor.
prepare="rm -rf '$out' && mkdir '$out' && sync"

# Runs one round; appends "round,name,seconds" lines to $work/times.csv.
# Round r starts with command r (counting round by round, wrapping): the
# same run measured up to twice as slow at one place in a round as at
# another, so every command takes its turn at every place. With twice as
# many rounds as commands (the default), each runs twice at each place.
run_round() {
    local round=$1 arguments=() entry i count=${#commands[@]}
    for ((i = 0; i < count; i++)); do
        entry=${commands[(round + i) % count]}
        arguments+=(-n "${entry%%|*}" "${entry#*|}")
    done
    hyperfine --runs 1 --style none --prepare "$prepare" --export-csv "$work/round.csv" \
        "${arguments[@]}" >/dev/null
    # Columns: command,mean,stddev,median,user,system,min,max
    tail -n +2 "$work/round.csv" | awk -F, -v round="$round" '{ print round "," $1 "," $4 }' \
        >>"$work/times.csv"
}

echo "bench: warm-up round"
run_round 0
: >"$work/times.csv"
for ((round = 1; round <= runs; round++)); do
    echo "bench: round $round of $runs"
    run_round "$round"
done

# Each round's floor: the faster of its two cat runs.
awk -F, -v floor="$floor" '
    $2 ~ /^cat book > copy/ { if (!($1 in fastest) || $3 < fastest[$1]) fastest[$1] = $3 }
    END { for (r in fastest) print r "," floor "," fastest[r] }' "$work/times.csv" >"$work/floor.csv"
cat "$work/floor.csv" >>"$work/times.csv"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
times_of() { awk -F, -v name="$1" '$2 == name { print $3 }' "$work/times.csv"; }
ratios_of() {
    awk -F, -v a="$1" -v b="$2" '
        $2 == a { ta[$1] = $3 }
        $2 == b { tb[$1] = $3 }
        END { for (r in ta) if (r in tb) print ta[r] / tb[r] }' "$work/times.csv"
}

# Peak resident memory, one run per command. The command runs under
# /usr/bin/time directly, not through a shell, whose own memory would count.
peak_kib() {
    rm -rf "$out" && mkdir "$out"
    eval "/usr/bin/time -f %M -o '$work/rss' $1" >/dev/null
    cat "$work/rss"
}

# The pieces of --size=500 put back together must give the book again: the
# book's line ends are all CR LF, so the split changes no byte.
check_pieces() {
    rm -rf "$out" && mkdir "$out"
    "$quillan" --quiet --size=500 "$book" "$out/"
    local count
    count=$(find "$out" -name 'book*.txt' | wc -l)
    for ((i = 0; i < count; i++)); do cat "$out/book$(printf %03d "$i").txt"; done | cmp - "$book"
}
echo "bench: checking the pieces"
check_pieces

mib_per_s() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f", b / 1048576 / t }'; }

table() {
    echo "| command | median (s) | MiB/s | fastest (s) | slowest (s) | peak RSS (MiB) |"
    echo "|---|---:|---:|---:|---:|---:|"
    local entry name values m
    for entry in "${commands[@]}"; do
        name=${entry%%|*}
        values=$(times_of "$name")
        m=$(median <<<"$values")
        printf '| `%s` | %.3f | %s | %.3f | %.3f | %.1f |\n' "$name" "$m" "$(mib_per_s "$m")" \
            "$(sort -g <<<"$values" | head -1)" "$(sort -g <<<"$values" | tail -1)" \
            "$(awk -v k="$(peak_kib "${entry#*|}")" 'BEGIN { print k / 1024 }')"
    done
    values=$(times_of "$floor")
    m=$(median <<<"$values")
    printf '| %s | %.3f | %s | %.3f | %.3f | |\n' "$floor" "$m" "$(mib_per_s "$m")" \
        "$(sort -g <<<"$values" | head -1)" "$(sort -g <<<"$values" | tail -1)"
    echo
    echo "| pair | ratio of medians | median of round ratios | range of round ratios |"
    echo "|---|---:|---:|---:|"
    local pair a b ratios
    for pair in "${pairs[@]}"; do
        a=${pair%%|*} b=${pair#*|}
        ratios=$(ratios_of "$a" "$b")
        printf '| `%s` / `%s` | %.2f | %.2f | %.2f to %.2f |\n' "$a" "$b" \
            "$(awk -v x="$(times_of "$a" | median)" -v y="$(times_of "$b" | median)" 'BEGIN { print x / y }')" \
            "$(median <<<"$ratios")" "$(sort -g <<<"$ratios" | head -1)" "$(sort -g <<<"$ratios" | tail -1)"
    done
}

machine() {
    local fs revision
    fs=$(findmnt -no FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")
    revision=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
    git -C "$root" diff --quiet HEAD -- engine cli 2>/dev/null || revision+=" (with local changes)"
    echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- Quillan: revision $revision, \`native\` preset (Release)"
    echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
    echo "- Memory: $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
    echo "- Kernel: $(uname -sr)"
    echo "- File system of the scratch folder: $fs"
    echo "- Book: $bytes bytes, GBK-style, CR LF line ends (bench/GenerateBook.cpp)"
    echo "- Rounds: $runs, each command once per round, page cache warm"
    echo "- Peers: $(split --version | head -1)"
}

section=$(
    echo "<!-- bench:begin (written by bench/run.sh) -->"
    echo "## Latest run of bench/run.sh"
    echo
    machine
    echo
    table
    echo "<!-- bench:end -->"
)

# The figures replace the previous run's section; the rest of the file stays.
mkdir -p "$(dirname "$report")"
if [ -f "$report" ] && grep -q '<!-- bench:begin' "$report"; then
    section=$section awk '
        /<!-- bench:begin/ { print ENVIRON["section"]; skipping = 1; next }
        /<!-- bench:end/ { skipping = 0; next }
        !skipping { print }' "$report" >"$report.new"
    mv "$report.new" "$report"
else
    { [ -f "$report" ] && cat "$report" && echo; echo "$section"; } >"$report.new"
    mv "$report.new" "$report"
fi
echo "$section"
echo "bench: figures written to $report"
