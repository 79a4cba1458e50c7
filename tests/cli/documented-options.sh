#!/usr/bin/env bash
# The guides that travel with the packages (the manual page's extra
# sections, the Windows zip's reader's guide) name only options that the
# program takes: an option renamed or dropped in the table fails here.
#   documented-options.sh PROGRAM FILE...
set -uo pipefail
program=$1
shift
failed=0
# Options as the guides write them: --cut=line, or \-\-cut in roff.
while read -r option; do
  said=$(LC_ALL=C LANGUAGE='' "$program" "$option" 2>&1 >/dev/null)
  if [[ $said == *'unknown option'* ]]; then
    echo "documented-options: $option is named in $*, but quillan does not take it" >&2
    failed=1
  fi
done < <(grep -ohE '(\\-\\-|--)[a-z][a-z\\-]*' "$@" | sed 's/\\-/-/g' | sort -u)
((failed == 0)) && echo "documented-options: every option named in $* is quillan's"
exit "$failed"
