#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and is missing,
# then builds the Windows libraries that Debian has as sources only.
set -euo pipefail

packages=(
  cmake g++ make libgtest-dev libgmock-dev googletest
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 wine xvfb xdotool imagemagick fonts-wqy-microhei
  hyperfine time util-linux python3 fonts-wine clang-format clang-tidy gettext
  help2man lintian dpkg-dev bash-completion unzip groff-base man-db
  libuchardet-dev libpcre2-dev zlib1g-dev libzip-dev libz-mingw-w64-dev
  # marisa's build scripts, made by the Windows libraries' build.
  autoconf automake libtool
  # OpenCC: the library of the native build, its compiled dictionaries, which
  # the Windows zip carries, and its command, which the tests and the
  # benchmark of --convert compare with.
  libopencc-dev opencc libopencc-data
  # Only the tests' check of the EPUB books: epubcheck and its Java runtime.
  epubcheck default-jre-headless
  # Only the docs' picture of an EPUB in a reader (scripts/epub-screenshots.sh).
  foliate
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
bash "$(dirname "$0")/build-windows-deps.sh"
