#!/usr/bin/env bash
# Fails, with clang-tidy's findings, when a C++ file of the native build
# breaks a check of the project's .clang-tidy. The files come from the
# sanitize build's compile_commands.json (configured here when missing) and
# are checked side by side, one clang-tidy a file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/sanitize
[ -f "$build/compile_commands.json" ] || cmake --preset sanitize >/dev/null
jobs=${1:-$(nproc)}

# The database names the files by their physical paths.
files=$(python3 -c 'import json, sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
  "$build/compile_commands.json" | grep -E "^$(pwd -P)/(engine|cli|tests|bench)/" | sort -u) || true
if [ -z "$files" ]; then
  echo "check-tidy: no files of the project in $build/compile_commands.json" >&2
  exit 1
fi

# clang gives up a constant evaluation long before GCC does, and the
# encodings' tables of byte pairs are worked out at compile time.
set +e
xargs -P "$jobs" -n 1 clang-tidy --quiet -p "$build" --extra-arg=-fconstexpr-steps=100000000 \
  <<<"$files" 2>&1 | { grep -v ' warnings\? generated\.$' || true; }
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "check-tidy: clang-tidy found the above" >&2
  exit 1
fi
