#!/usr/bin/env bash
# End-to-end: starts Quillan.exe under Wine on the X display, types a source
# file and an output folder into the main dialog with xdotool, presses Enter,
# and checks the notice and the pieces on disk; then a second command with a
# missing source and its notice, and that Escape ends the program.
#
# Usage: split-through-dialog.sh QUILLAN_EXE NOTICE_PROBE_EXE
# Needs DISPLAY (scripts/test.sh starts Xvfb when there is none), wine,
# xdotool and python3.
set -euo pipefail

quillan_exe=$1
probe_exe=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"

fail() {
  echo "FAIL: $*" >&2
  if [ -s "${work:-}/wine.log" ]; then
    echo "Wine's output:" >&2
    tail -n 20 "$work/wine.log" >&2
  fi
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (DISPLAY is not set)"

# ASCII paths only: xdotool types Chinese unreliably.
work=$(mktemp -d /tmp/quillan-e2e.XXXXXX)
quillan_pid=
cleanup() {
  if [ -n "$quillan_pid" ] && kill -0 "$quillan_pid" 2>/dev/null; then
    kill "$quillan_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# The source: CR LF lines of varied length, some of them GBK-encoded Chinese
# ("第一章"), a little over 5 KB: six pieces of 1 KB of text.
mkdir "$work/out"
for line in $(seq 1 150); do
  printf 'Line %03d \xb5\xda\xd2\xbb\xd5\xc2 %*s|\r\n' "$line" $((line % 37)) ''
done >"$work/Story.txt"

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
main_window() { xdotool search --onlyvisible --name '^Quillan$' | head -n 1; }
probe() { wine "$probe_exe"; }

# Waits for the one message box that the dialog shows after a split
# command, checks it, and closes it with Enter.
expect_notice() {
  local notice
  wait_for 60 probe >/dev/null || fail "no message box appeared, expected \"$1\""
  notice=$(probe)
  echo "notice: $notice"
  [ "$notice" = "owner=Quillan|caption=|icon=shown|text=$1" ] ||
    fail "expected one message box owned by the dialog, with an empty caption, an icon and \"$1\""
  xdotool key Return
  wait_for 30 eval '! probe >/dev/null' || fail "Enter did not close the message box"
}

quillan_wine_prefix
wine "$quillan_exe" >"$work/wine.log" 2>&1 &
quillan_pid=$!
wait_for 60 main_window >/dev/null || fail "the Quillan window did not appear"
window=$(main_window)

# Without a window manager nobody hands the keyboard to a new window, which
# a click would do on a desktop.
xdotool windowfocus --sync "$window"
# The focus starts on the source browse button; the Tab order goes on with
# the output browse button, the source box, the KB box and the output box.
xdotool key Tab Tab
xdotool type --delay 20 "$(wine_path "$work/Story.txt")"
xdotool key Tab
xdotool type --delay 20 1
xdotool key Tab
xdotool type --delay 20 "$(wine_path "$work/out")\\"
xdotool key Return

expect_notice "已完成文件分割!"

# The dialog takes the next command as before: the focus is back on the
# output box, two fields after the source box, which now names a file that
# does not exist.
xdotool windowfocus --sync "$window"
xdotool key shift+Tab shift+Tab
xdotool type --delay 20 "$(wine_path "$work/Missing.txt")"
xdotool key Return
expect_notice "打开源文件失败!请确认源文件路径是否正确."

# The pieces of the first command, which the second left alone: 1 KB of text
# each (CR LF read as one byte), written back with CR LF, the last one taking
# the rest; together they give the source again.
python3 - "$work/Story.txt" "$work/out" <<'EOF'
import os, sys
source, out = sys.argv[1], sys.argv[2]
raw = open(source, "rb").read()
text = raw.replace(b"\r\n", b"\n")
size = 1024
planned = -(-len(raw) // size)
chunks = [text[i * size:(i + 1) * size] for i in range(planned - 1)]
chunks.append(text[(planned - 1) * size:])
while chunks and not chunks[-1]:
    chunks.pop()
expected = {f"Story{i:03d}.txt": chunk.replace(b"\n", b"\r\n") for i, chunk in enumerate(chunks)}
names = sorted(os.listdir(out))
failures = []
if names != sorted(expected):
    failures.append(f"pieces {names}, expected {sorted(expected)}")
for name in names:
    data = open(os.path.join(out, name), "rb").read()
    if name in expected and data != expected[name]:
        failures.append(f"{name}: {len(data)} bytes, expected {len(expected[name])}, or other content")
joined = b"".join(open(os.path.join(out, name), "rb").read() for name in names)
if joined != raw:
    failures.append("the pieces put together differ from the source")
for failure in failures:
    print("FAIL:", failure)
print(f"pieces: {len(names)} of {[len(v) for v in expected.values()]} bytes checked, "
      f"{len(failures)} failed")
sys.exit(1 if failures else 0)
EOF

# Escape ends the program, without a question.
xdotool windowfocus --sync "$window"
xdotool key Escape
wait_for 30 eval '! kill -0 "$quillan_pid" 2>/dev/null' || fail "Escape did not end the program"
status=0
wait "$quillan_pid" || status=$?
quillan_pid=
[ "$status" -eq 0 ] || fail "Quillan.exe exited with status $status"
[ -z "$(main_window)" ] || fail "a Quillan window is still shown after the program ended"
echo "e2e: two commands through the dialog, their notices, the pieces and the exit checked"
