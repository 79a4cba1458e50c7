#!/usr/bin/env bash
# Sourced by the scripts that need a display where there may be none: a
# virtual one (Xvfb) on a display number that is free.

# Starts a virtual screen of the size given (WIDTHxHEIGHTxDEPTH), exports
# DISPLAY for it and keeps its process id for quillan_stop_virtual_display.
quillan_start_virtual_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  QUILLAN_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$display_file")"
  rm -f "$display_file"
}

quillan_stop_virtual_display() {
  [ -z "${QUILLAN_XVFB_PID:-}" ] || kill "$QUILLAN_XVFB_PID" 2>/dev/null || true
}
