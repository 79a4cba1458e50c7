#!/usr/bin/env python3
"""The engine's words check finds the sentences of Worded.cpp, and those alone."""
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
script = here.parent.parent / "scripts" / "check-engine-words.py"
result = subprocess.run([sys.executable, str(script), str(here / "Worded.cpp")],
                        capture_output=True, text=True)
found = sorted(int(line.split(":")[1]) for line in result.stderr.splitlines()
               if "a sentence for a person" in line)
expected = [9, 13, 17, 22]
if result.returncode != 1 or found != expected:
    print(f"status {result.returncode}, lines {found}; expected status 1, lines {expected}")
    print(result.stderr)
    sys.exit(1)
