#!/usr/bin/env bash
# Sets up, builds and runs every test: natively under ASan and UBSan, then
# the Windows cross build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize

cmake --preset windows
cmake --build --preset windows -j "$jobs"
source scripts/wine-env.sh
quillan_wine_prefix
ctest --preset windows
