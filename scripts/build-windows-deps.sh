#!/usr/bin/env bash
# Cross-builds the third-party libraries of the Windows programs, uchardet,
# PCRE2 (8-bit, with JIT), libzip (over Debian's MinGW-w64 zlib,
# libz-mingw-w64-dev) and OpenCC (over marisa, and RapidJSON's headers), as
# static MinGW-w64 libraries into build/deps/mingw, where
# cmake/mingw-w64-x86_64.cmake makes CMake find them. Debian has no MinGW
# builds of them, so they are built from Debian's own source packages,
# fetched with apt-get source through a deb-src list of this script's own:
# the system's apt sources are read, never changed.
# A library that is built, with the options below, is not built again, so
# a second run takes no time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/deps
prefix=$deps/mingw
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

uchardet_options=(
  -DBUILD_SHARED_LIBS=OFF # the static library only
  -DBUILD_BINARY=OFF      # not the uchardet tool
  # Read by uchardet's CMakeLists.txt to choose its x86 floating-point
  # flags; the toolchain file sets it as well.
  -DCMAKE_SYSTEM_PROCESSOR=x86_64
)
# Its tests are always configured: only the library is built.
uchardet_target=libuchardet
pcre2_options=(
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SHOW_REPORT=OFF
)
# The 8-bit library and its small POSIX wrapper, which PCRE2's install
# rules take together.
pcre2_target=all
# Deflate only, from zlib: no other compression, no encryption, no tools.
libzip_options=(
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF
)
libzip_target=zip
# RapidJSON is headers only, which OpenCC is compiled with: nothing is built,
# and only the headers and the CMake files that name them are installed.
rapidjson_options=(
  -DRAPIDJSON_BUILD_DOC=OFF -DRAPIDJSON_BUILD_EXAMPLES=OFF -DRAPIDJSON_BUILD_TESTS=OFF
  # Its export(PACKAGE) would write to the user's CMake package registry.
  -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON
)
rapidjson_target=all
rapidjson_install=(-DCOMPONENT=dev -P cmake_install.cmake)
# marisa, OpenCC's tries, builds with autotools: its headers and the static
# library, not its tools and tests.
marisa_build_system=autotools
marisa_options=(--enable-static --disable-shared)
marisa_target=(include lib)
# OpenCC's library alone: its tools and the dictionaries they compile are
# not built (the programs ship Debian's compiled dictionaries). It takes
# marisa and RapidJSON from the prefix, and the darts header from its own
# deps/darts-clone, which Debian's source package keeps.
opencc_options=(
  -DBUILD_SHARED_LIBS=OFF
  -DENABLE_GTEST=OFF -DENABLE_BENCHMARK=OFF -DBUILD_PYTHON=OFF -DBUILD_DOCUMENTATION=OFF
  -DENABLE_DARTS=ON -DUSE_SYSTEM_DARTS=OFF
  -DUSE_SYSTEM_MARISA=ON -DUSE_SYSTEM_RAPIDJSON=ON
  # The folder the library looks in by itself for a configuration or a
  # dictionary named without a folder. The programs open their files
  # themselves, so it only has to name no folder of the build machine:
  # Debian's own, which no Windows system has.
  -DSHARE_INSTALL_PREFIX=/usr/share
)
opencc_target=libopencc
# The install rules of src/ alone: src/tools' would install the tools, which
# are not built.
opencc_install=(-DCMAKE_INSTALL_LOCAL_ONLY=ON -P src/cmake_install.cmake)
# Where OpenCC finds the headers of marisa and RapidJSON: its CMake files add
# no folder for them when they are the system's. Not part of its recipe, as
# the tree may move.
opencc_paths=(-DCMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES="$prefix/include")

# What each library's build depends on, the toolchain file and the options;
# a change of it builds the library again.
recipe() {
  local -n options="$1_options"
  printf '%s\n' "$1 $(sha256sum <"$toolchain" | cut -c1-16) ${options[*]}"
}
stamp() { printf '%s\n' "$prefix/share/quillan-deps/$1.stamp"; }
built() {
  local library=$prefix/$2
  [ -f "$library" ] && [ -f "$(stamp "$1")" ] && [ "$(head -n 1 "$(stamp "$1")")" = "$(recipe "$1")" ]
}

# One run at a time: a second one waits, then finds the libraries built.
mkdir -p "$deps"
exec 9>"$deps/lock"
flock 9

todo=()
built uchardet lib/libuchardet.a || todo+=(uchardet)
built pcre2 lib/libpcre2-8.a || todo+=(pcre2)
built libzip lib/libzip.a || todo+=(libzip)
# In this order: OpenCC is compiled with the other two's headers.
built rapidjson include/rapidjson/rapidjson.h || todo+=(rapidjson)
built marisa lib/libmarisa.a || todo+=(marisa)
built opencc lib/libopencc.a || todo+=(opencc)
((${#todo[@]})) || exit 0

export CI="${CI:-true}" DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
command -v dpkg-source >/dev/null || {
  echo "build-windows-deps: dpkg-source is missing: bash scripts/setup.sh installs dpkg-dev" >&2
  exit 1
}
if [[ " ${todo[*]} " == *" marisa "* ]] &&
  ! { command -v autoreconf && command -v automake && command -v libtoolize; } >/dev/null; then
  echo "build-windows-deps: autoreconf is missing: bash scripts/setup.sh installs autoconf, automake and libtool" >&2
  exit 1
fi

# The source lines: Debian's archives among the system's apt sources (the
# origin is known once the system's lists have been fetched).
debian_archives() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' 'Origin: Debian' | sort -u
}
archives=$(debian_archives)
if [ -z "$archives" ]; then
  "${sudo_cmd[@]}" apt-get update -qq </dev/null
  archives=$(debian_archives)
fi
if [ -z "$archives" ]; then
  echo "build-windows-deps: no Debian archive among the apt sources" >&2
  exit 1
fi

apt_dir=$deps/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial"
awk '{ print "deb-src " $0 }' <<<"$archives" >"$apt_dir/sources.list"
# Only this list, a private index and no cache: nothing of the system's
# apt state is touched. The sandbox user would have no access to the
# private index.
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=-
  -o "Dir::State::Lists=$apt_dir/lists"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o APT::Sandbox::User=root
)
echo "build-windows-deps: fetching the source index"
apt-get "${apt_options[@]}" -qq update </dev/null

# Unpacks the newest version of a source package that can be fetched into
# build/deps/src/NAME: sets fetched_version and fetched_source. A version
# whose files the archive does not serve (a mirror may lack the security
# archive's source files) gives way to the next older one, with a warning.
fetch() {
  local package=$1 version dir=$deps/src/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  for version in $(apt-cache "${apt_options[@]}" madison "$package" |
    awk -F' *[|] *' '$3 ~ / Sources$/ { print $2 }'); do
    if (cd "$dir" && apt-get "${apt_options[@]}" -qq source "$package=$version" \
      </dev/null >"$dir/fetch.log" 2>&1); then
      fetched_version=$version
      fetched_source=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -print -quit)
      return 0
    fi
    echo "build-windows-deps: warning: $package $version could not be fetched:" >&2
    grep -E '^(E|Err):' "$dir/fetch.log" | sed 's/^/  /' >&2 || true
  done
  echo "build-windows-deps: no version of $package could be fetched" >&2
  return 1
}

# The compilers of the toolchain file, for a build that is not CMake's.
toolchain_value() { sed -n "s/^set($1 \\(.*\\))\$/\\1/p" "$toolchain"; }

# Configures, builds and installs a CMake library into the prefix: its
# target, then its install rules (NAME_install, the arguments of cmake that
# run them in the build folder, or all of them).
cmake_steps() {
  local name=$1 source=$2 work=$3
  local -n options="${name}_options" target="${name}_target"
  local paths=() install=(--install "$work")
  if declare -p "${name}_paths" >/dev/null 2>&1; then
    local -n own_paths="${name}_paths"
    paths=("${own_paths[@]}")
  fi
  if declare -p "${name}_install" >/dev/null 2>&1; then
    local -n own_install="${name}_install"
    install=("${own_install[@]}")
  fi
  cmake -S "$source" -B "$work" -Wno-dev -Wno-deprecated \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$source/=" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$source/=" \
    "${options[@]}" "${paths[@]}" &&
    cmake --build "$work" -j "$jobs" --target "$target" &&
    (cd "$work" && cmake "${install[@]}")
}

# Configures an autotools library for the toolchain file's compilers, then
# builds and installs the folders of NAME_target; its scripts are made
# first, as Debian's build makes them.
autotools_steps() {
  local name=$1 source=$2 work=$3 folder
  local -n options="${name}_options" target="${name}_target"
  local cc cxx
  cc=$(toolchain_value CMAKE_C_COMPILER)
  cxx=$(toolchain_value CMAKE_CXX_COMPILER)
  (cd "$source" && autoreconf --force --install) &&
    mkdir -p "$work" &&
    (cd "$work" && "$source/configure" --host="${cxx%-g++*}" \
      --prefix="$prefix" --libdir="$prefix/lib" \
      CC="$cc" CXX="$cxx" CFLAGS="-O2 -ffile-prefix-map=$source/=" \
      CXXFLAGS="-O2 -ffile-prefix-map=$source/=" "${options[@]}") &&
    for folder in "${target[@]}"; do
      make -C "$work/$folder" -j "$jobs" && make -C "$work/$folder" install || return 1
    done &&
    # libtool's record of the library, which no build here reads.
    rm -f "$prefix/lib/lib$name.la"
}

# Builds and installs one library into the prefix, by CMake or, where
# NAME_build_system says so, autotools; the output goes to
# build/deps/NAME.log, shown when a step fails.
build() {
  local name=$1 version=$2 source=$3 work=$deps/build-$1 log=$deps/$1.log
  local -n system="${name}_build_system"
  echo "build-windows-deps: building $name $version"
  rm -rf "$work"
  if ! "${system:-cmake}_steps" "$name" "$source" "$work" >"$log" 2>&1 </dev/null; then
    tail -n 40 "$log" >&2
    echo "build-windows-deps: building $name failed; the whole output is in $log" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$(stamp "$name")")"
  {
    recipe "$name"
    echo "from Debian's source package $name $version"
  } >"$(stamp "$name")"
  rm -rf "$work"
}

for name in "${todo[@]}"; do
  fetch "$name"
  build "$name" "$fetched_version" "$fetched_source"
done
rm -rf "$apt_dir"
echo "build-windows-deps: ${todo[*]} installed in ${prefix#"$root"/}"
