#!/usr/bin/env bash
# The quillan program speaks the language its surroundings ask for: English
# in the C locale, exactly as in the code; Chinese from the environment on
# Linux, from the user's language of the interface under Wine; English again
# when its catalogues are missing. A usage error is two lines in any language.
#   program-language.sh PROGRAM            the native program
#   program-language.sh --wine PROGRAM     quillan.exe under Wine
set -uo pipefail

wine=()
if [[ ${1:-} == --wine ]]; then
  wine=(wine)
  shift
fi
program=$1
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "program-language: $*" >&2
  failed=1
}

# Runs the program with the environment given before "--"; its standard
# output and error in $work/out and $work/err, its status in $status.
run() {
  local environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "${environment[@]}" "${wine[@]}" "$program" "$@" \
    >"$work/out" 2>"$work/err"
  status=$?
  # Wine's own messages are no part of the program's.
  sed -i -e '/^[0-9a-f]*:\(err\|fixme\|warn\):/d' -e 's/\r$//' "$work/err" "$work/out"
}

expect_status() {
  [[ $status == "$1" ]] || fail "$2: status $status, not $1"
}

expect_in() {
  grep -qF -- "$2" "$work/$1" || fail "$3: no \"$2\" in $(cat "$work/$1")"
}

if ((${#wine[@]})); then
  # Wine takes the user's language of the interface from the locale it starts
  # in; where no Chinese locale is installed, it follows LC_ALL but not LANG.
  run LC_ALL=zh_CN.UTF-8 -- --help
  expect_status 0 "zh_CN --help"
  expect_in out "用法：quillan" "zh_CN --help"
  expect_in out "选项：" "zh_CN --help"
  run LC_ALL=zh_TW.UTF-8 -- --bogus
  expect_status 2 "zh_TW --bogus"
  expect_in err "quillan: 未知的選項 --bogus" "zh_TW --bogus"
  run LC_ALL=C -- --bogus
  expect_status 2 "C --bogus"
  [[ $(cat "$work/err") == "quillan: unknown option --bogus
Try 'quillan --help' for more information." ]] || fail "C --bogus: $(cat "$work/err")"
  exit "$failed"
fi

run LANG=C -- --help
expect_status 0 "C --help"
expect_in out "Usage: quillan [--size=KB" "C --help"
cp "$work/out" "$work/english-help"

run LANG=C -- --bogus
expect_status 2 "C --bogus"
[[ $(cat "$work/err") == "quillan: unknown option --bogus
Try 'quillan --help' for more information." ]] || fail "C --bogus: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "C --bogus wrote to standard output"

run LANGUAGE=zh_CN LANG=C.UTF-8 -- --help
expect_status 0 "LANGUAGE=zh_CN --help"
expect_in out "用法：quillan" "LANGUAGE=zh_CN --help"
expect_in out "选项：" "LANGUAGE=zh_CN --help"

run LANGUAGE=zh_CN LANG=C -- --help
cmp -s "$work/out" "$work/english-help" || fail "LANGUAGE=zh_CN LANG=C: not the English help"

run LANG=zh_TW.UTF-8 -- --size=12ab book.txt
expect_status 2 "zh_TW --size=12ab"
[[ $(cat "$work/err") == "quillan: --size 的值應為數字，而不是「12ab」
請執行「quillan --help」以取得更多資訊。" ]] || fail "zh_TW --size=12ab: $(cat "$work/err")"

run LC_ALL=zh_HK.UTF-8 LANG=C -- --list-chapters "$work/missing.txt"
expect_status 1 "zh_HK --list-chapters"
expect_in err "No such file or directory" "zh_HK --list-chapters"

# A program whose catalogues are not beside it speaks English.
mkdir -p "$work/bin"
cp "$program" "$work/bin/quillan"
program=$work/bin/quillan
run LANGUAGE=zh_CN LANG=zh_CN.UTF-8 -- --help
cmp -s "$work/out" "$work/english-help" || fail "without catalogues: not the English help"

exit "$failed"
