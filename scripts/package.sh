#!/usr/bin/env bash
# Builds the release packages from a clean build into dist/: the Debian
# package quillan_VERSION_amd64.deb from the native build, and
# Quillan-VERSION-win64.zip from the Windows build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
rm -rf build/package-native build/package-windows dist
mkdir dist

cmake -S . -B build/package-native -DCMAKE_BUILD_TYPE=Release -DQUILLAN_TESTS=OFF >/dev/null
cmake --build build/package-native -j "$jobs" >/dev/null
cpack --config build/package-native/CPackConfig.cmake -B build/package-native/cpack >/dev/null
cp build/package-native/cpack/quillan_*_amd64.deb dist/

cmake -S . -B build/package-windows -DCMAKE_BUILD_TYPE=Release -DQUILLAN_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/package-windows -j "$jobs" >/dev/null
cpack --config build/package-windows/CPackConfig.cmake -B build/package-windows/cpack >/dev/null
cp build/package-windows/cpack/Quillan-*-win64.zip dist/

ls -1 dist
