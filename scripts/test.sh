#!/usr/bin/env bash
# Sets up, builds and runs every test: natively under ASan and UBSan, the
# threaded ones under TSan, then the Windows cross build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
jobs=$(nproc)

cmake --preset sanitize
# About four CPU-minutes, shared among the cores.
bash scripts/check-tidy.sh "$jobs"
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
# The split by chapters reads ahead on a thread of its own: the driver's and
# the splits' tests run again under ThreadSanitizer, their programs alone built.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

# The Windows programs' tests open real windows: without a display, a virtual
# one runs for the length of this script, on a display number that is free.
source scripts/virtual-display.sh
if [ -z "${DISPLAY:-}" ]; then
  trap 'wineserver -k 2>/dev/null || true; quillan_stop_virtual_display' EXIT
  quillan_start_virtual_display 1280x1024x24
fi

cmake --preset windows
cmake --build --preset windows -j "$jobs"
source scripts/wine-env.sh
# A wineserver left from an earlier run may be tied to a display that is gone.
wineserver -k 2>/dev/null || true
quillan_wine_prefix
bash scripts/check-packages.sh
ctest --preset windows
