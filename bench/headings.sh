#!/usr/bin/env bash
# Precision and recall of `quillan --list-chapters` on generated books with
# headings at known lines (bench/headings.py), in GB18030, Big5, UTF-8 and
# UTF-16LE. A measurement, not a test: it prints a table and exits 0 whatever
# the figures. The books are built in a temporary folder and removed after.
#
#   bash bench/headings.sh [QUILLAN]
#
# QUILLAN defaults to the release build, build/native/cli/quillan
# (cmake --preset native && cmake --build --preset native --target quillan).
# QUILLAN_HEADINGS_KEEP=1 keeps the books and says where they are.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quillan=${1:-$root/build/native/cli/quillan}
[ -x "$quillan" ] || {
    echo "headings: no program at $quillan; build it with" \
        "'cmake --preset native && cmake --build --preset native --target quillan'" >&2
    exit 2
}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillan-headings.XXXXXX")
if [ "${QUILLAN_HEADINGS_KEEP:-0}" = 1 ]; then
    python3 "$root/bench/headings.py" "$quillan" "$work" --keep
else
    trap 'rm -rf "$work"' EXIT
    python3 "$root/bench/headings.py" "$quillan" "$work"
fi
