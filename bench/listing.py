#!/usr/bin/env python3
"""`quillan --list-chapters` against `grep -cP` of the same heading pattern,
paired: each round runs the old program, the new one and grep on one book,
in an order turned by one each round, after one unrecorded round. grep runs
with LC_ALL=C on the GBK bytes themselves, the pattern converted to GBK by
iconv, so both read the same bytes; its output goes to a file, as grep stops
at the first match when it writes to /dev/null. Prints the medians of wall
time in ms and of the rounds' ratios, and the load (uptime). Each program
must count as many headings as grep does, or the figures mean nothing.
A measurement, not a test: it exits 0 whatever the figures.

  python3 bench/listing.py OLD NEW ROUNDS BOOK [BOOK ...]

The books are made by bench/prose_book.py (prose with many lines that
begin with 第, as real novels have).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

PATTERN = '第[一二三四五六七八九十百千零〇两]+章'


def timed(argv, out):
    with open(out, 'wb') as sink:
        start = time.perf_counter()
        subprocess.run(argv, stdout=sink, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, LC_ALL='C'), check=False)
        return (time.perf_counter() - start) * 1000


def lines_of(path):
    with open(path, 'rb') as listed:
        return listed.read().count(b'\n')


def bench(old, new, rounds, book, folder):
    gbk = PATTERN.encode('gbk')
    commands = {'old': [old, '--list-chapters', book], 'new': [new, '--list-chapters', book],
                'grep': [b'grep', b'-cP', gbk, book.encode()]}
    names = list(commands)
    results = {name: [] for name in names}
    for round_ in range(rounds + 1):
        for name in names[round_ % 3:] + names[:round_ % 3]:
            wall = timed(commands[name], os.path.join(folder, name))
            if round_ > 0:
                results[name].append(wall)
    with open(os.path.join(folder, 'grep'), 'rb') as counted:
        found = int(counted.read())
    same = [lines_of(os.path.join(folder, name)) == found for name in ('old', 'new')]
    med = statistics.median
    ratio = lambda a, b: med([x / y for x, y in zip(results[a], results[b])])
    size = os.path.getsize(book) / 1e6
    print(f'| {os.path.basename(book)} ({size:.0f} MB, {found} headings) '
          f'| {med(results["old"]):.1f} | {med(results["new"]):.1f} | {med(results["grep"]):.1f} '
          f'| {ratio("old", "grep"):.2f} | {ratio("new", "grep"):.2f} | {ratio("new", "old"):.2f} '
          f'| {"yes" if all(same) else "NO"} |')


def main():
    old, new, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    print(f'load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}')
    print('| book | old ms | new ms | grep -cP ms | old/grep | new/grep | new/old | counts agree |')
    print('|---|---:|---:|---:|---:|---:|---:|---|')
    with tempfile.TemporaryDirectory(prefix='quillan-listing.') as folder:
        for book in sys.argv[4:]:
            bench(old, new, rounds, book, folder)


if __name__ == '__main__':
    main()
