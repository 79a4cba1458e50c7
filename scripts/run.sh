#!/usr/bin/env bash
# Sets up, builds and starts Quillan.exe: on Windows (Git Bash, MSYS2)
# directly, on Linux under Wine in a window on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*) on_windows=true ;;
  *) on_windows=false ;;
esac

no_display() {
  cat >&2 <<'EOF'
run: there is no display (DISPLAY is not set, or its X server does not
answer), so the Quillan window cannot be shown. The command-line tool cuts
files the same way without one:

  cmake --preset native && cmake --build --preset native -j2
  build/native/cli/quillan --size=500 book.txt out/

(build/native/cli/quillan --help lists the other ways to cut.)
EOF
  exit 1
}

find_program() {
  local exe=build/windows/app/Quillan.exe
  [ -f "$exe" ] || exe=$(find build/windows -name Quillan.exe -print -quit 2>/dev/null)
  if [ -z "$exe" ] || [ ! -f "$exe" ]; then
    echo "run: the build produced no Quillan.exe under build/windows" >&2
    exit 1
  fi
  printf '%s\n' "$exe"
}

if $on_windows; then
  # A MinGW-w64 toolchain on Windows builds the program natively.
  generator="MSYS Makefiles"
  command -v ninja >/dev/null && generator=Ninja
  cmake -S . -B build/windows -G "$generator" -DCMAKE_BUILD_TYPE=Release -DQUILLAN_TESTS=OFF
  cmake --build build/windows -j2 --target Quillan
  exe=$(find_program)
  echo "run: starting $exe"
  exec "$exe"
fi

[ -n "${DISPLAY:-}" ] || no_display

bash scripts/setup.sh
xdotool getdisplaygeometry >/dev/null 2>&1 || no_display
cmake --preset windows
cmake --build --preset windows -j2 --target Quillan
exe=$(find_program)

source scripts/wine-env.sh
quillan_wine_prefix
echo "run: starting $exe under Wine on display $DISPLAY"
exec wine "$exe"
