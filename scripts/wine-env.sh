#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs: a Wine prefix of the
# project's own, quiet Wine output, and one wineserver kept alive for the run.
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

quillan_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p >/dev/null 2>&1 || true
  # Wine's services start with the first program and keep its standard
  # output open; started here, they hold no pipe that a test runner waits on.
  wineboot >/dev/null 2>&1 || true
  quillan_wine_fonts
}

# The dialogs ask for "宋体" (SimSun), which Wine does not ship: every name of
# it is replaced by WenQuanYi Micro Hei (Debian's fonts-wqy-microhei), once
# per prefix. The .reg file is UTF-16 with a byte-order mark, the one form
# whose Chinese value names do not depend on the locale's code page.
# Wine's own Marlett, which draws the caption buttons, is not found where
# Debian puts it: the prefix gets a copy.
quillan_wine_fonts() {
  local marker="$WINEPREFIX/quillan-fonts.done" reg="$WINEPREFIX/quillan-fonts.reg"
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp "$marlett" "$fonts/"
  fi
  [ -f "$marker" ] && return 0
  {
    printf '\xff\xfe'
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      local face
      for face in 宋体 新宋体 SimSun NSimSun; do
        printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
      done
    } | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  # A Windows path: regedit would take a Unix path's leading slash for a switch.
  if wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1; then
    touch "$marker"
  else
    echo "wine: could not import the font replacements from $reg" >&2
  fi
}
