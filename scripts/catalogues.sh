#!/usr/bin/env bash
# The message catalogues against the texts in the code.
#   bash scripts/catalogues.sh update   po/quillan.pot made anew from the code,
#                                       each po/LANG.po merged with it
#   bash scripts/catalogues.sh check    fails, naming them, on texts of the code
#                                       missing from a catalogue, untranslated
#                                       or fuzzy there, and on a stale .pot
set -euo pipefail
cd "$(dirname "$0")/.."

# Every text that the code shows goes through Translate or TranslatePlural,
# or is marked Translatable where a table keeps it.
sources() {
  find cli messages ui app -name '*.cpp' | LC_ALL=C sort
}

# xgettext's warning of non-ASCII texts (the help shows 第…章) is shown only
# when it fails.
template() {
  local said
  # shellcheck disable=SC2046
  said=$(xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Translate --keyword=Translatable \
    --keyword=TranslatePlural:1,2 --add-comments=TRANSLATORS: --no-location --no-wrap --sort-output \
    --package-name=Quillan --msgid-bugs-address=maintainers@quillan.invalid \
    --output="$1" $(sources) 2>&1) || { echo "$said" >&2; return 1; }
  # Made anew at every check, the template would never be the same without this.
  sed -i '/^"POT-Creation-Date: /d' "$1"
}

case "${1:-check}" in
  update)
    template po/quillan.pot
    for po in po/*.po; do
      msgmerge --quiet --no-location --no-wrap --sort-output --output-file="$po.merged" \
        "$po" po/quillan.pot
      mv "$po.merged" "$po"
    done
    ;;
  check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    template "$work/quillan.pot"
    failed=0
    if ! cmp -s "$work/quillan.pot" po/quillan.pot; then
      echo "catalogues: po/quillan.pot differs from the code's texts; run: bash scripts/catalogues.sh update" >&2
      diff -u po/quillan.pot "$work/quillan.pot" >&2 || true
      failed=1
    fi
    for po in po/*.po; do
      # Untranslated and fuzzy entries count as missing.
      if ! msgcmp "$po" "$work/quillan.pot" 2>"$work/msgcmp"; then
        echo "catalogues: $po lacks texts of the code:" >&2
        cat "$work/msgcmp" >&2
        failed=1
      fi
      statistics=$(msgfmt --check --statistics --output-file=/dev/null "$po" 2>&1) || failed=1
      echo "$po: $statistics"
      if [[ $statistics == *untranslated* || $statistics == *fuzzy* ]]; then
        echo "catalogues: $po has untranslated or fuzzy texts" >&2
        failed=1
      fi
    done
    exit "$failed"
    ;;
  *)
    echo "usage: bash scripts/catalogues.sh update|check" >&2
    exit 2
    ;;
esac
