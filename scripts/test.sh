#!/usr/bin/env bash
# Sets up, builds and runs every test: natively under ASan and UBSan, then
# the Windows cross build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
jobs=$(nproc)

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize

# The Windows programs' tests open real windows: without a display, a virtual
# one runs for the length of this script, on a display number that is free.
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$display_file")"
fi

cmake --preset windows
cmake --build --preset windows -j "$jobs"
source scripts/wine-env.sh
# A wineserver left from an earlier run may be tied to a display that is gone.
wineserver -k 2>/dev/null || true
quillan_wine_prefix
ctest --preset windows
