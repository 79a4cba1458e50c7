#!/usr/bin/env bash
# Builds the release packages and checks them as a user would meet them:
# the Debian package passes lintian, installs, and its quillan and manual
# page work; the zip holds exactly its files, its README.txt is a reader's
# guide (scripts/check-zip-guide.sh), and its Quillan.exe and QuillanBooks.exe
# start and show their windows. Run by scripts/test.sh with a display and Wine's
# environment set up (scripts/wine-env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Quillan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
fail() { echo "check-packages: $*" >&2; exit 1; }

bash scripts/package.sh >/dev/null
deb=dist/quillan_${version}_amd64.deb
zip=dist/Quillan-${version}-win64.zip
[ -f "$deb" ] || fail "no $deb"
[ -f "$zip" ] || fail "no $zip"

# The one warning that stays: the package's changelog.gz is the project's
# Keep a Changelog text, not a Debian changelog.
lintian --fail-on error --suppress-tags syntax-error-in-debian-changelog "$deb" ||
  fail "lintian found errors in $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
installed=$scratch/root/usr/bin/quillan
[ "$("$installed" --version)" = "quillan $version" ] || fail "installed --version is wrong"
"$installed" --help | grep -q -- '--parts=N' || fail "installed --help lacks its options"
LANGUAGE=zh_CN LANG=C.UTF-8 "$installed" --help | grep -q '^用法：quillan' ||
  fail "installed quillan finds no Chinese catalogue"
manual=$scratch/root/usr/share/man/man1/quillan.1.gz
[ -f "$manual" ] || fail "no manual page in $deb"
warnings=$(zcat "$manual" | groff -ww -z -man 2>&1)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
man -l "$manual" 2>/dev/null | grep -q 'EXIT STATUS' || fail "the manual page has no EXIT STATUS"
[ -f "$scratch/root/usr/share/bash-completion/completions/quillan" ] || fail "no completion"
! grep -rl "$PWD" "$scratch/root" || fail "a file of $deb names the build's path"

# OpenCC's files: the .json of each configuration the programs offer and the
# dictionaries they name, Debian's own bytes.
configs=(s2t t2s s2tw tw2s s2twp tw2sp s2hk hk2s t2tw t2hk)
dictionaries=(STCharacters STPhrases TSCharacters TSPhrases TWPhrases TWPhrasesRev TWVariants
  TWVariantsRev TWVariantsRevPhrases HKVariants HKVariantsRev HKVariantsRevPhrases)
expected=$({
  printf '%s\n' CHANGELOG.txt LICENSE.txt Quillan.exe QuillanBooks.exe README.txt bin/quillan.exe
  printf 'share/opencc/%s.json\n' "${configs[@]}"
  printf 'share/opencc/%s.ocd2\n' "${dictionaries[@]}"
} | LC_ALL=C sort)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds: $listed"

unzip -q "$zip" -d "$scratch/zip"
for file in "${configs[@]/%/.json}" "${dictionaries[@]/%/.ocd2}"; do
  cmp -s "$scratch/zip/share/opencc/$file" "/usr/share/opencc/$file" ||
    fail "the zip's share/opencc/$file is not Debian's /usr/share/opencc/$file"
done
# Its README.txt is a reader's guide for Windows, not the developer's README.
bash scripts/check-zip-guide.sh "$scratch/zip/README.txt" >/dev/null ||
  fail "the zip's README.txt is no reader's guide"

# Quillan.exe from the zip, under Wine, shows its dialog.
wine "$scratch/zip/Quillan.exe" >/dev/null 2>&1 &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillan$' | head -n 1) || true
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ -n "$window" ] || fail "Quillan.exe from the zip showed no dialog"

# And QuillanBooks.exe its window.
wine "$scratch/zip/QuillanBooks.exe" >/dev/null 2>&1 &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --class 'quillanbooks.exe' | head -n 1) || true
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ -n "$window" ] || fail "QuillanBooks.exe from the zip showed no window"
echo "check-packages: $deb and $zip are sound"
