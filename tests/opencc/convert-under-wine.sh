#!/usr/bin/env bash
# quillan.exe --convert under Wine, on a book in a folder named 字典: its
# pieces put together are the bytes of Debian's opencc on the same book,
# run here on the build machine, as the native tests hold for quillan on
# Linux; and beside dictionaries of which one is missing it names the file,
# ends with status 1 and writes nothing.
#   convert-under-wine.sh QUILLAN_EXE SENTENCES
set -euo pipefail
program=$1 sentences=$2
fail() { echo "convert-under-wine: $*" >&2; exit 1; }
command -v opencc >/dev/null || fail "no opencc command: bash scripts/setup.sh installs opencc"
source "$(dirname "$0")/../../scripts/wine-env.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
folder=$scratch/字典
mkdir -p "$folder"
# Enough lines, CR LF as a Windows book has them, for several pieces.
for ((copy = 0; copy < 60; ++copy)); do sed 's/$/\r/' "$sentences"; done >"$folder/book.txt"

for config in s2t s2twp t2s; do
  out=$folder/out-$config
  mkdir "$out"
  wine "$program" -q --convert=$config --size=1 --cut=line "$(winepath -w "$folder/book.txt")" \
    "$(winepath -w "$out")\\" || fail "--convert=$config failed"
  pieces=("$out"/*)
  ((${#pieces[@]} > 2)) || fail "--convert=$config wrote ${#pieces[@]} pieces, not several"
  opencc -c $config -i "$folder/book.txt" -o "$scratch/expected-$config.txt"
  cat "${pieces[@]}" >"$scratch/actual-$config.txt"
  cmp -s "$scratch/expected-$config.txt" "$scratch/actual-$config.txt" ||
    fail "--convert=$config under Wine differs from opencc -c $config"
done

# A copy of the program in 字典\bin, its dictionaries in 字典\share\opencc,
# STPhrases.ocd2 among them missing.
data=$(dirname "$program")/../share/opencc
mkdir -p "$folder/bin" "$folder/share/opencc" "$folder/out"
cp "$program" "$folder/bin/quillan.exe"
cp "$data/s2t.json" "$data/STCharacters.ocd2" "$folder/share/opencc/"
status=0
wine "$folder/bin/quillan.exe" --convert=s2t "$(winepath -w "$folder/book.txt")" \
  "$(winepath -w "$folder/out")\\" 2>"$scratch/err" || status=$?
((status == 1)) || fail "a missing dictionary ended with status $status, not 1"
grep -q "STPhrases.ocd2" "$scratch/err" || fail "a missing dictionary was not named: $(cat "$scratch/err")"
[ -z "$(ls -A "$folder/out")" ] || fail "a missing dictionary left files in the output folder"
echo "convert-under-wine: s2t, s2twp and t2s as opencc converts them; a missing dictionary named"
