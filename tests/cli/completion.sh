#!/usr/bin/env bash
# The bash completion made from the table of options offers what the
# program takes: every option its --help shows, the words of the options
# that take one, nothing after a number or a text, and file names where a
# file is named.
#   completion.sh COMPLETION PROGRAM
set -uo pipefail
completion=$1
program=$2
failed=0
fail() {
  echo "completion: $*" >&2
  failed=1
}

# compopt works only while bash completes; here it has nothing to change.
# shellcheck disable=SC2317
compopt() { :; }
# shellcheck source=/dev/null
source "$completion"

# The words offered for the command line "$@", the last word being completed.
offered() {
  COMP_WORDS=(quillan "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _quillan
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local expected=$1
  shift
  local got
  got=$(offered "$@")
  [[ $got == "$expected" ]] || fail "'quillan $*': offered '${got//$'\n'/ }', not '${expected//$'\n'/ }'"
}

lines() { printf '%s\n' "$@" | sort; }

expect "$(lines --cut= --chapters= --chars= --clean= --convert= --cover= --css=)" --c
expect "$(lines s2t s2tw s2twp)" --convert=s2t
expect "$(lines titles)" --clean=t
expect "$(lines byte char line chapter)" --cut ''
expect "$(lines chapter char)" --cut=ch
expect "$(lines utf-8 utf-8-bom)" --to=utf
expect "$(lines utf-8 utf-16be utf-16le)" --encoding utf
expect "$(lines index title)" --name ''
expect "$(lines txt epub)" --format=
expect "" --size ''
expect "" --heading ''
expect "" --title=
expect "--dry-run" --dr

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/cover.png" "$work/book.txt"
expect "$work/cover.png" "--cover=$work/co"
expect "$work/book.txt" --size 5 "$work/bo"

# Every option the program's help shows is offered, and the program knows
# every option offered.
every=$(offered -)
while read -r option; do
  grep -qxF -- "$option" <<<"$every" || grep -qxF -- "$option=" <<<"$every" ||
    fail "--help shows $option, which the completion does not offer"
done < <(LC_ALL=C LANGUAGE='' "$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | sort -u)
while read -r option; do
  [[ $option == -- ]] && continue
  "$program" "${option%=}" >/dev/null 2>"$work/err"
  ! grep -q 'unknown option' "$work/err" || fail "the completion offers $option, unknown to quillan"
done <<<"$every"

((failed == 0)) && echo "completion: $completion offers what quillan takes"
exit "$failed"
