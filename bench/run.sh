#!/usr/bin/env bash
# Measures quillan against GNU split, cat and a program that only reads the
# book and writes the same pieces (bench/ReadWriteFloor.cpp) on generated
# GBK-style books of several sizes, and writes the figures into
# docs/PERFORMANCE.md.
#
# Every round runs each command once, each round starting one command
# later, with a fresh output folder prepared before each run; the rounds give
# paired runs, so a ratio is taken within a round and the median over the
# rounds is reported. The page cache is warm: each book is read once before
# its first round, and one round per book runs unrecorded.
#
# Settings (environment):
#   QUILLAN_BENCH_BOOKS     the books, in order, separated by spaces: BYTES for
#                           CR LF line ends, BYTES:lf for LF only (default
#                           "5000000 20000000 100000000 1073741824 1073741824:lf")
#   QUILLAN_BENCH_RUNS      rounds for a book that is not big, at least 5
#                           (default 20, one per command)
#   QUILLAN_BENCH_BIG_RUNS  rounds for a big book, at least 5 (default 5; a
#                           round of the 1 GiB book takes about half a minute)
#   QUILLAN_BENCH_BIG_BYTES the size from which a book is big (default 1073741824)
#   QUILLAN_BENCH_DIR       scratch folder (default build/bench-work); removed at the end
#                           if this run made it, else only what this run put there
#   QUILLAN_BENCH_KEEP      1 keeps the scratch folder and the books
#   QUILLAN_BENCH_REPORT    the report file (default docs/PERFORMANCE.md)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
read -r -a books <<<"${QUILLAN_BENCH_BOOKS:-5000000 20000000 100000000 1073741824 1073741824:lf}"
runs=${QUILLAN_BENCH_RUNS:-20}
big_runs=${QUILLAN_BENCH_BIG_RUNS:-5}
big_bytes=${QUILLAN_BENCH_BIG_BYTES:-1073741824}
work=${QUILLAN_BENCH_DIR:-$root/build/bench-work}
report=${QUILLAN_BENCH_REPORT:-$root/docs/PERFORMANCE.md}
((runs >= 5 && big_runs >= 5)) || {
    echo "bench: QUILLAN_BENCH_RUNS and QUILLAN_BENCH_BIG_RUNS must be at least 5" >&2
    exit 2
}
((${#books[@]} > 0)) || { echo "bench: QUILLAN_BENCH_BOOKS names no book" >&2; exit 2; }
for entry in "${books[@]}"; do
    [[ $entry =~ ^[1-9][0-9]*(:lf)?$ ]] || {
        echo "bench: '$entry' in QUILLAN_BENCH_BOOKS is not BYTES or BYTES:lf" >&2
        exit 2
    }
done

cd "$root"
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" \
    --target quillan quillan_bookgen quillan_floor >/dev/null
quillan=$root/build/native/cli/quillan
bookgen=$root/build/native/bench/quillan_bookgen
floor_program=$root/build/native/bench/quillan_floor

# The scratch folder is removed at the end only if this run made it; in a
# folder that was there before, only what this run put in it goes.
made_work=0
[ -d "$work" ] || made_work=1
mkdir -p "$work"
out=$work/out
results=$work/results
rm -rf "$results" && mkdir "$results"
cleanup() {
    [ "${QUILLAN_BENCH_KEEP:-0}" = 1 ] && return
    if ((made_work)); then
        rm -rf "$work"
    else
        rm -rf "$out" "$results" "$work/round.csv" "$work/rss" "$work"/book-*.txt "$work"/utf8-*.txt
    fi
}
trap cleanup EXIT

# The table's labels, in the order of each round. cat runs twice, first and
# last: on this kind of machine a single cat run now and then takes two or
# three times as long as the next one, and the floor is what the machine can
# do, so each round's floor is the faster of its two cat runs (which makes
# every ratio against it larger, not smaller). quillan_floor reads the book
# and writes the pieces of the same mode without looking at the bytes.
names=(
    "cat book > copy"
    "quillan_floor --size=500"
    "quillan --size=500"
    "split -b 512000"
    "quillan_floor --parts=10"
    "quillan --parts=10"
    "split -n 10"
    "quillan_floor --chars=200000"
    "quillan --chars=200000"
    "quillan_floor --parts=2"
    "quillan --parts=2"
    "quillan --size=500 --cut=char --encoding=gbk"
    "quillan --size=500 --cut=line --encoding=gbk"
    "quillan --size=500 --to=utf-8 --encoding=gbk"
    "iconv -f GB18030 -t UTF-8 book > copy"
    "iconv -f GB18030 -t UTF-8 book piped to split -b 512000"
    "quillan --size=500 --cut=char (UTF-8 book)"
    "quillan --size=500 --to=utf-8 (UTF-8 book)"
    "quillan_floor --parts=CHAPTERS"
    "quillan --chapters=1 --encoding=gbk"
    "quillan --size=500 --cut=chapter --encoding=gbk"
    "quillan --list-chapters --heading=P (UTF-8 book)"
    "grep -cP P (UTF-8 book)"
    "quillan --format=epub --encoding=gbk"
    "gzip -6 -c (UTF-8 book) > copy"
    "cat book > copy again"
)
# The chapter heading pattern of --list-chapters and grep: a plain 第…章.
heading_pattern='第[一二三四五六七八九十百千零〇两]+章'
cat_floor="cat (faster of the round's two)"
modes=(--size=500 --parts=10 --chars=200000 --parts=2)
# quillan mode|peer|times: the pairs whose ratios are reported, on wall-clock
# time, CPU time (user + system) or both.
pairs=(
    "quillan --size=500|split -b 512000|wall"
    "quillan --parts=10|split -n 10|wall"
    "quillan --size=500 --cut=char --encoding=gbk|quillan --size=500|wall"
    "quillan --size=500 --cut=line --encoding=gbk|quillan --size=500|wall"
    "quillan --size=500 --to=utf-8 --encoding=gbk|iconv -f GB18030 -t UTF-8 book > copy|wall"
    "quillan --size=500 --to=utf-8 --encoding=gbk|iconv -f GB18030 -t UTF-8 book piped to split -b 512000|wall"
    # UTF-8 written as UTF-8 is checked and copied: near the character cut.
    "quillan --size=500 --to=utf-8 (UTF-8 book)|quillan --size=500 --cut=char (UTF-8 book)|wall"
    "quillan --chapters=1 --encoding=gbk|$cat_floor|wall"
    "quillan --chapters=1 --encoding=gbk|quillan_floor --parts=CHAPTERS|wall cpu"
    "quillan --size=500 --cut=chapter --encoding=gbk|$cat_floor|wall"
    "quillan --list-chapters --heading=P (UTF-8 book)|grep -cP P (UTF-8 book)|wall"
    # An EPUB book's work is compressing its UTF-8 text: at most 1.3 times gzip's.
    "quillan --format=epub --encoding=gbk|gzip -6 -c (UTF-8 book) > copy|wall cpu"
)
for mode in "${modes[@]}"; do pairs+=("quillan $mode|quillan_floor $mode|wall cpu"); done
for mode in "${modes[@]}"; do pairs+=("quillan $mode|$cat_floor|wall"); done

# The command line of each label for the book $book.
command_of() {
    case $1 in
        "cat book > copy"*) echo "cat '$book' > '$out/copy'" ;;
        "iconv "*" piped to split "*) echo "iconv -f GB18030 -t UTF-8 '$book' | split -b 512000 - '$out/x'" ;;
        "iconv "*) echo "iconv -f GB18030 -t UTF-8 '$book' > '$out/copy'" ;;
        "quillan --list-chapters "*)
            echo "'$quillan' --list-chapters --heading='$heading_pattern' '$utf8_book' > '$out/list'"
            ;;
        "quillan "*" (UTF-8 book)")
            local options=${1#quillan }
            echo "'$quillan' ${options% (UTF-8 book)} --encoding=utf-8 '$utf8_book' '$out/'"
            ;;
        "grep -cP "*) echo "grep -cP '$heading_pattern' '$utf8_book' > '$out/list'" ;;
        "gzip -6 -c "*) echo "gzip -6 -c '$utf8_book' > '$out/copy'" ;;
        "quillan_floor --parts=CHAPTERS") echo "'$floor_program' --parts=$chapter_pieces '$book' '$out/'" ;;
        "quillan_floor "*) echo "'$floor_program' ${1#quillan_floor } '$book' '$out/'" ;;
        "quillan "*) echo "'$quillan' ${1#quillan } '$book' '$out/'" ;;
        "split "*) echo "$1 '$book' '$out/x'" ;;
    esac
}

# The output folder is emptied and the dirty pages of the last run are
# written out before each run, so that no run pays for its predecessor.
prepare="rm -rf '$out' && mkdir '$out' && sync"

# Runs one round; appends "round,name,wall seconds,CPU seconds" lines to
# the file $2. Round r starts with command r (counting round by round,
# wrapping): the same run measured up to twice as slow at one place in a
# round as at another, so every command takes its turn at every place. With
# as many rounds as commands, each runs once at each place.
run_round() {
    local round=$1 arguments=() name i count=${#names[@]}
    for ((i = 0; i < count; i++)); do
        name=${names[(round + i) % count]}
        arguments+=(-n "$name" "$(command_of "$name")")
    done
    hyperfine --runs 1 --style none --prepare "$prepare" --export-csv "$work/round.csv" \
        "${arguments[@]}" >/dev/null
    # Columns: command,mean,stddev,median,user,system,min,max
    tail -n +2 "$work/round.csv" |
        awk -F, -v round="$round" '{ print round "," $1 "," $4 "," $5 + $6 }' >>"$2"
}

# Peak resident memory, one run per command. The command runs under
# /usr/bin/time directly, not through a shell, whose own memory would count.
peak_kib() {
    rm -rf "$out" && mkdir "$out"
    eval "/usr/bin/time -f %M -o '$work/rss' $1" >/dev/null
    cat "$work/rss"
}

# The pieces in $out of the book $book, joined in order.
joined_pieces() {
    local stem count i
    stem=$(basename "$book" .txt)
    count=$(find "$out" -name "${stem}[0-9]*.txt" | wc -l)
    for ((i = 0; i < count; i++)); do cat "$out/$stem$(printf %03d "$i").txt"; done
}

# The pieces of --size=500 put back together must give the book again. The
# split writes every line end as CR LF: a CR LF book comes back unchanged,
# an LF-only one with each LF turned into CR LF. quillan_floor's pieces give
# the book back as it is.
check_pieces() {
    rm -rf "$out" && mkdir "$out"
    "$quillan" --quiet --size=500 "$book" "$out/"
    if [ "$lf" = 1 ]; then
        joined_pieces | cmp - <(perl -pe 's/\n/\r\n/' "$book")
    else
        joined_pieces | cmp - "$book"
    fi
    rm -rf "$out" && mkdir "$out"
    "$floor_program" --size=500 "$book" "$out/"
    joined_pieces | cmp - "$book"
    # The text cuts give the same text back; converted, iconv's.
    rm -rf "$out" && mkdir "$out"
    "$quillan" --quiet --size=500 --cut=line --encoding=gbk "$book" "$out/"
    if [ "$lf" = 1 ]; then
        joined_pieces | cmp - <(perl -pe 's/\n/\r\n/' "$book")
    else
        joined_pieces | cmp - "$book"
    fi
    rm -rf "$out" && mkdir "$out"
    "$quillan" --quiet --size=500 --to=utf-8 --encoding=gbk "$book" "$out/"
    if [ "$lf" = 1 ]; then
        joined_pieces | cmp - <(perl -pe 's/\n/\r\n/' "$book" | iconv -f GB18030 -t UTF-8)
    else
        joined_pieces | cmp - <(iconv -f GB18030 -t UTF-8 "$book")
    fi
    # So do the chapters, and the listing finds what grep finds.
    rm -rf "$out" && mkdir "$out"
    "$quillan" --quiet --chapters=1 --encoding=gbk "$book" "$out/"
    if [ "$lf" = 1 ]; then
        joined_pieces | cmp - <(perl -pe 's/\n/\r\n/' "$book")
    else
        joined_pieces | cmp - "$book"
    fi
    [ "$("$quillan" --list-chapters --heading="$heading_pattern" "$utf8_book" 2>/dev/null | wc -l)" \
        = "$(grep -cP "$heading_pattern" "$utf8_book")" ]
}

# Measures the book of entry $2 (BYTES or BYTES:lf), number $1; its figures
# go to $results/N.
measure_book() {
    local number=$1 entry=$2 dir=$results/$1 rounds round name generate=()
    bytes=${entry%:lf}
    lf=0
    if [ "$entry" != "$bytes" ]; then
        lf=1
        generate=(--lf)
    fi
    rounds=$runs
    ((bytes < big_bytes)) || rounds=$big_runs
    book=$work/book-${entry/:/-}.txt
    mkdir "$dir"
    echo "$bytes" >"$dir/bytes"
    echo "$lf" >"$dir/lf"
    echo "$rounds" >"$dir/rounds"

    echo "bench: book $number of ${#books[@]}: $bytes bytes$([ "$lf" = 0 ] || echo ", LF only")"
    "$bookgen" --headings "${generate[@]}" "$book" "$bytes"
    utf8_book=$work/utf8-${entry/:/-}.txt
    iconv -f GB18030 -t UTF-8 "$book" >"$utf8_book"
    # As many pieces as --chapters=1 writes, of equal size, are the floor of
    # a split by chapters: the same files and bytes, no byte looked at.
    chapter_pieces=$("$quillan" --chapters=1 --encoding=gbk --dry-run "$book" "$work/" | wc -l)
    sync
    cat "$book" >/dev/null

    echo "bench: book $number: warm-up round"
    run_round 0 /dev/null
    : >"$dir/times.csv"
    for ((round = 1; round <= rounds; round++)); do
        echo "bench: book $number: round $round of $rounds"
        run_round "$round" "$dir/times.csv"
    done

    # Each round's floor: the faster of its two cat runs, with its CPU time.
    awk -F, -v floor="$cat_floor" '
        $2 ~ /^cat book > copy/ && (!($1 in wall) || $3 < wall[$1]) { wall[$1] = $3; cpu[$1] = $4 }
        END { for (r in wall) print r "," floor "," wall[r] "," cpu[r] }' "$dir/times.csv" \
        >"$dir/floor.csv"
    cat "$dir/floor.csv" >>"$dir/times.csv"

    echo "bench: book $number: peak memory"
    : >"$dir/rss.csv"
    for name in "${names[@]}"; do
        echo "$name,$(peak_kib "$(command_of "$name")")" >>"$dir/rss.csv"
    done
    echo "bench: book $number: checking the pieces"
    check_pieces
    rm -rf "$out"
    [ "${QUILLAN_BENCH_KEEP:-0}" = 1 ] || rm -f "$book" "$utf8_book"
}

for ((number = 1; number <= ${#books[@]}; number++)); do
    measure_book "$number" "${books[number - 1]}"
done

# The figures of one book, in $results/N; column 3 of times.csv is the
# wall-clock time, column 4 the CPU time.
median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
values_of() { awk -F, -v name="$2" -v column="$3" '$2 == name { print $column }' "$1/times.csv"; }
# Ratios within a round; a round whose time for the peer is 0 (hyperfine
# takes the shell's own start-up off every time) gives none.
ratios_of() {
    awk -F, -v a="$2" -v b="$3" -v column="$4" '
        $2 == a { ta[$1] = $column }
        $2 == b { tb[$1] = $column }
        END { for (r in ta) if ((r in tb) && tb[r] > 0) print ta[r] / tb[r] }' "$1/times.csv"
}
# Prints $2 (seconds) in milliseconds, or the ratio $2 / $3, with format $1;
# "n/a" when there is nothing to print.
as_ms() {
    awk -v f="$1" -v x="$2" 'BEGIN { if (x == "") print "n/a"; else printf f, x * 1000 }'
}
mib_per_s() {
    awk -v b="$1" -v t="$2" \
        'BEGIN { if (t == "" || t <= 0) print "n/a"; else printf "%.0f", b / 1048576 / t }'
}
as_ratio() {
    awk -v f="$1" -v x="$2" -v y="${3:-1}" \
        'BEGIN { if (x == "" || y == "" || y <= 0) print "n/a"; else printf f, x / y }'
}

book_heading() {
    local dir=$1 ends="CR LF"
    [ "$(cat "$dir/lf")" = 0 ] || ends="LF-only"
    echo "### Book of $(cat "$dir/bytes") bytes, $ends line ends, $(cat "$dir/rounds") rounds"
}

table() {
    local dir=$1 bytes name values m label rss
    bytes=$(cat "$dir/bytes")
    echo "| command | median (ms) | MiB/s | fastest (ms) | slowest (ms) | CPU median (ms)" \
        "| peak RSS (MiB) |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    for name in "${names[@]}" "$cat_floor"; do
        values=$(values_of "$dir" "$name" 3)
        m=$(median <<<"$values")
        label="\`$name\`"
        rss=""
        if [ "$name" = "$cat_floor" ]; then
            label=$cat_floor
        else
            rss=$(awk -F, -v name="$name" '$1 == name { printf "%.1f", $2 / 1024 }' "$dir/rss.csv")
        fi
        echo "| $label | $(as_ms %.2f "$m") | $(mib_per_s "$bytes" "$m") |" \
            "$(as_ms %.2f "$(sort -g <<<"$values" | head -1)") |" \
            "$(as_ms %.2f "$(sort -g <<<"$values" | tail -1)") |" \
            "$(as_ms %.2f "$(values_of "$dir" "$name" 4 | median)") | $rss |"
    done
    echo
    echo "| pair | time | ratio of medians | median of round ratios | range of round ratios |"
    echo "|---|---|---:|---:|---:|"
    local pair a b rest kind measure column ratios peer
    for pair in "${pairs[@]}"; do
        a=${pair%%|*} rest=${pair#*|}
        b=${rest%%|*}
        peer="\`$b\`"
        [ "$b" != "$cat_floor" ] || peer=$b
        for kind in ${rest#*|}; do
            measure=wall column=3
            [ "$kind" = wall ] || measure=CPU column=4
            ratios=$(ratios_of "$dir" "$a" "$b" "$column")
            echo "| \`$a\` / $peer | $measure |" \
                "$(as_ratio %.2f "$(values_of "$dir" "$a" "$column" | median)" \
                    "$(values_of "$dir" "$b" "$column" | median)") |" \
                "$(as_ratio %.2f "$(median <<<"$ratios")") |" \
                "$(as_ratio %.2f "$(sort -g <<<"$ratios" | head -1)") to" \
                "$(as_ratio %.2f "$(sort -g <<<"$ratios" | tail -1)") |"
        done
    done
}

# For an LF-only book: quillan --size=500's CPU time against that on the CR LF
# book of the same size, where there is one. Every LF costs the split a CR
# written before it; the two books are measured in different rounds, so the
# figure is a ratio of medians.
lf_against_crlf() {
    local dir=$1 other bytes lf_cpu crlf_cpu
    bytes=$(cat "$dir/bytes")
    for other in "$results"/*; do
        [ "$(cat "$other/bytes")" = "$bytes" ] || continue
        [ "$(cat "$other/lf")" = 0 ] || continue
        lf_cpu=$(values_of "$dir" "quillan --size=500" 4 | median)
        crlf_cpu=$(values_of "$other" "quillan --size=500" 4 | median)
        echo
        echo "\`quillan --size=500\` CPU time on this book / on the CR LF book of $bytes bytes" \
            "(medians, $(as_ms %.2f "$lf_cpu") ms / $(as_ms %.2f "$crlf_cpu") ms):" \
            "$(as_ratio %.2f "$lf_cpu" "$crlf_cpu")"
        return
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
    echo "- Books: GBK-style, generated by bench/GenerateBook.cpp with its fixed seed and" \
        "a chapter heading every 300 to 3000 lines (\`--headings\`); their random characters" \
        "read as no language, so the text cuts name the encoding. The UTF-8 book is the" \
        "same book made by iconv; P is \`$heading_pattern\`"
    echo "- Rounds: each command once per round, page cache warm; CPU time is user + system"
    echo "- \`quillan_floor --parts=CHAPTERS\` writes as many pieces as \`quillan --chapters=1\` does, of equal size"
    echo "- Peers: $(split --version | head -1), $(iconv --version | head -1)," \
        "$(grep --version | head -1)"
}

section=$(
    echo "<!-- bench:begin (written by bench/run.sh) -->"
    echo "## Latest run of bench/run.sh"
    echo
    machine
    for ((number = 1; number <= ${#books[@]}; number++)); do
        echo
        book_heading "$results/$number"
        echo
        table "$results/$number"
        [ "$(cat "$results/$number/lf")" = 0 ] || lf_against_crlf "$results/$number"
    done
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
