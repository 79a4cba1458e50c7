#!/usr/bin/env python3
"""Two builds of quillan, paired: each round runs every command with the old
and the new program, in an order turned by one each round, after one
unrecorded round; the output folder is emptied before every run (not
timed). Prints a Markdown table: medians of wall and CPU (user + system,
from wait4) in ms, and the medians of the rounds' new/old ratios. (Peak
memory is bench/hurt.sh's: a forked child's peak counts this script's.)

  python3 bench/compare.py OLD NEW ROUNDS BOOK 'ARGS' ['ARGS' ...]

ARGS are the options before the book (split by spaces); a command that
writes pieces gets an output folder after the book unless its ARGS hold
--list-chapters. A measurement, not a test: it exits 0 whatever the figures.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time


def run(program, args, book, out):
    argv = [program] + args + [book]
    if '--list-chapters' not in args:
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        argv.append(out + '/')
    os.sync()
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        os.dup2(null, 2)
        os.execv(program, argv)
    _, _, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    old, new, rounds, book = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    commands = [arguments.split() for arguments in sys.argv[5:]]
    out = tempfile.mkdtemp(prefix='quillan-compare.')
    runs = [(c, p) for c in range(len(commands)) for p in (old, new)]
    results = {(c, p): [] for c, p in runs}
    for round_ in range(rounds + 1):
        turned = runs[round_ % len(runs):] + runs[:round_ % len(runs)]
        for c, p in turned:
            measured = run(p, commands[c], book, out)
            if round_ > 0:
                results[(c, p)].append(measured)
    shutil.rmtree(out, ignore_errors=True)
    print('| command | old wall | new wall | new/old wall | old CPU | new CPU | new/old CPU |')
    print('|---|---:|---:|---:|---:|---:|---:|')
    for c, args in enumerate(commands):
        o, n = results[(c, old)], results[(c, new)]
        med = lambda values: statistics.median(values)
        ratio = lambda k: med([b[k] / a[k] if a[k] else 1.0 for a, b in zip(o, n)])
        print(f"| `{' '.join(args)}` | {med([r[0] for r in o]):.1f} | {med([r[0] for r in n]):.1f}"
              f" | {ratio(0):.2f} | {med([r[1] for r in o]):.1f} | {med([r[1] for r in n]):.1f}"
              f" | {ratio(1):.2f} |")


if __name__ == '__main__':
    main()
