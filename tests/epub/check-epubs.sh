#!/usr/bin/env bash
# The EPUB checks, on books made here: epubcheck finds no error and no
# warning in the books of a GB18030 book (two volumes, a 番外, a paragraph
# of markup characters, a chapter of more than 260 KB, a cover), of the same
# book in UTF-16, of a Big5 book, of a book without headings, and in each
# book of --chapters=2, in the books of a book whose front matter's title and
# author and whose headings XML cannot show, in the books cut out of a long
# front matter, in a book of metadata asked for, in vertical books (one with a style sheet of
# the reader's, the books of --chapters=2); their tables of contents, zip and text are as
# check-epubs.py says; two runs, and the same book in another encoding,
# give the same bytes.
#   check-epubs.sh QUILLAN
# With --wine, quillan.exe under Wine writes the same bytes as QUILLAN:
#   check-epubs.sh --wine QUILLAN_EXE QUILLAN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "check-epubs: $*" >&2; exit 1; }

wine_program=
if [ "${1-}" = --wine ]; then
  wine_program=$2
  shift 2
fi
quillan=$1
if [ ! -x "$quillan" ]; then
  echo "check-epubs: no $quillan to compare with" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000
mkdir "$work/books"
python3 "$here/make-books.py" "$work/books"
books=$work/books

# Runs QUILLAN with the options and the book $2 into the folder $1.
run() {
  local out=$work/$1 book=$2
  shift 2
  mkdir -p "$out"
  "$quillan" -q "$@" "$books/$book" "$out/" || fail "quillan $* $book failed"
}

if [ -n "$wine_program" ]; then
  source "$here/../../scripts/wine-env.sh" 2>/dev/null || true
  for book in book-gb18030.txt book-utf16.txt book-big5.txt plain.txt; do
    run linux "$book" --format=epub --cover="$books/cover.png"
    mkdir -p "$work/windows"
    wine "$wine_program" -q --format=epub --cover="$(winepath -w "$books/cover.png")" \
      "$(winepath -w "$books/$book")" "$(winepath -w "$work/windows")\\" 2>/dev/null ||
      fail "quillan.exe $book failed"
    epub=${book%.txt}.epub
    cmp "$work/linux/$epub" "$work/windows/$epub" || fail "quillan.exe wrote other bytes for $book"
  done
  echo "check-epubs: quillan.exe under Wine writes the same books as quillan"
  exit 0
fi

epubcheck_jar=$(readlink -f "$(command -v epubcheck)")
epubcheck() {
  local report
  report=$(java -jar "$epubcheck_jar" "$1" 2>&1) || true
  grep -q "Messages: 0 fatals / 0 errors / 0 warnings" <<<"$report" ||
    fail "epubcheck on $(basename "$1"):"$'\n'"$report"
}
# Checks the book $1 of the source $2 in the encoding $3.
check() {
  local listing=$work/listing.txt
  "$quillan" --list-chapters "$books/$2" >"$listing" 2>/dev/null
  python3 "$here/check-epubs.py" "$1" "$listing" "$books/$2" "$3"
}

run gb book-gb18030.txt --format=epub --cover="$books/cover.png"
run gb-again book-gb18030.txt --format=epub --cover="$books/cover.png"
cmp "$work/gb/book-gb18030.epub" "$work/gb-again/book-gb18030.epub" || fail "two runs differ"
cp "$books/book-utf8.txt" "$work/book-gb18030.txt"
mkdir "$work/utf8"
"$quillan" -q --format=epub --cover="$books/cover.png" "$work/book-gb18030.txt" "$work/utf8/"
cmp "$work/gb/book-gb18030.epub" "$work/utf8/book-gb18030.epub" ||
  fail "the book in UTF-8 gives other bytes than in GB18030"
check "$work/gb/book-gb18030.epub" book-gb18030.txt gb18030
run utf16 book-utf16.txt --format=epub
check "$work/utf16/book-utf16.epub" book-utf16.txt utf-16
run big5 book-big5.txt --format=epub
check "$work/big5/book-big5.epub" book-big5.txt big5
run plain plain.txt --format=epub
python3 "$here/check-epubs.py" "$work/plain/plain.epub" /dev/null "$books/plain.txt" utf-8
run pieces book-gb18030.txt --format=epub --chapters=2
pieces=("$work"/pieces/*.epub)
[ "${#pieces[@]}" -eq 3 ] || fail "--chapters=2 wrote ${#pieces[@]} books, not 3"

run unshown unshown.txt --format=epub --chapters=1 --heading=$'^\x02+$'
unshown=("$work"/unshown/*.epub)
[ "${#unshown[@]}" -eq 2 ] || fail "unshown.txt gave ${#unshown[@]} books, not 2"
run front front.txt --format=epub --size=10 --cut=chapter
front=("$work"/front/*.epub)
[ "${#front[@]}" -ge 2 ] || fail "front.txt gave ${#front[@]} books, not 2 or more"
run metadata plain.txt --format=epub --title='《长夜》 & <书>' --author='　李四 ' \
  --language=zh-Hant-TW --cover="$books/cover.png"

printf 'p { text-indent: 1em; }\n' >"$work/mine.css"
run vertical book-big5.txt --format=epub --vertical --css="$work/mine.css"
run vertical-pieces book-gb18030.txt --format=epub --chapters=2 --vertical
vertical=("$work"/vertical-pieces/*.epub)

books_checked=("$work/gb/book-gb18030.epub" "$work/utf16/book-utf16.epub"
  "$work/big5/book-big5.epub" "$work/plain/plain.epub" "${pieces[@]}" "${unshown[@]}"
  "${front[@]}" "$work/metadata/plain.epub" "$work/vertical/book-big5.epub" "${vertical[@]}")
for epub in "${books_checked[@]}"; do
  epubcheck "$epub"
done
echo "check-epubs: epubcheck finds no error or warning in ${#books_checked[@]} books"
