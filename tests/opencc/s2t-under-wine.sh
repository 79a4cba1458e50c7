#!/usr/bin/env bash
# The Windows programs' route to OpenCC, under Wine: PROGRAM (the smoke
# test, OpenedDictionaries.cpp) opens the build's s2t dictionaries in a
# folder named 字典 and converts SENTENCES; its output must be the bytes of
# Debian's opencc -c s2t, run here on the build machine.
#   s2t-under-wine.sh PROGRAM DATA_DIR SENTENCES
set -euo pipefail
program=$1 data=$2 sentences=$3
fail() { echo "s2t-under-wine: $*" >&2; exit 1; }
command -v opencc >/dev/null || fail "no opencc command: bash scripts/setup.sh installs opencc"
source "$(dirname "$0")/../../scripts/wine-env.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
opencc -c s2t -i "$sentences" -o "$scratch/expected.txt"
# The phrases a character-by-character conversion gets wrong: the command
# itself must convert them by phrase for the comparison to mean anything.
if ! grep -q '頭髮' "$scratch/expected.txt" || ! grep -q '後來' "$scratch/expected.txt"; then
  fail "Debian's opencc -c s2t does not give 頭髮 and 後來"
fi

wine "$program" "$(winepath -w "$data")" "$(winepath -w "$scratch")" \
  "$(winepath -w "$sentences")" "$(winepath -w "$scratch/actual.txt")" ||
  fail "$program failed"
[ -f "$scratch/字典/STPhrases.ocd2" ] || fail "the dictionaries were not opened in a folder named 字典"
if ! cmp -s "$scratch/expected.txt" "$scratch/actual.txt"; then
  diff "$scratch/expected.txt" "$scratch/actual.txt" >&2 || true
  fail "the conversion under Wine differs from opencc -c s2t"
fi
echo "s2t-under-wine: $(wc -l <"$sentences") lines converted as opencc -c s2t converts them"
