#!/usr/bin/env python3
"""EPUB books against gzip: `quillan --format=epub` of a book and `gzip -6 -c`
of the same book into a file, both held to the same processors (taskset),
in paired rounds: each round runs every command once, in an order turned by
one each round, after one unrecorded round; the output folder is emptied and
the disk synced before every run (not timed). A ratio is taken within a
round; the table gives the medians of the rounds' ratios, their range, and
the medians of wall and CPU time (user + system, from wait4, every thread
counted). Before the rounds it checks that the book written with one
deflating thread and with the processors' count are the same bytes, and,
with an OLD program, that it writes them too.

  python3 bench/epub.py QUILLAN BOOKGEN [OLD]

Settings (environment):
  QUILLAN_EPUB_BOOKS   the books, separated by spaces: BYTES for a bench book
                       (quillan_bookgen --headings, GBK), `many` for 100,000
                       chapters of about 1000 bytes, UTF-8 (bench/hurt.sh's)
                       (default "100000000 1073741824 many")
  QUILLAN_EPUB_CORES   the processor sets, separated by spaces, as taskset -c
                       takes them (default "0-3 0": four processors and one)
  QUILLAN_EPUB_RUNS    rounds of a book under 1 GiB (default 5)
  QUILLAN_EPUB_BIG_RUNS rounds of a book of 1 GiB or more (default 3)
  QUILLAN_EPUB_DIR     scratch folder (default build/bench-epub), removed at
                       the end unless QUILLAN_EPUB_KEEP=1

A measurement, not a test: it exits 0 whatever the figures, 1 if the bytes
differ.
"""
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import time

BIG = 1 << 30


def run(argv, out, stdout_path=None, env=None):
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    os.sync()
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        target = os.open(stdout_path or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(target, 1)
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 2)
        os.execve(argv[0], argv, env or os.environ)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"epub bench: {' '.join(argv)} failed ({status})")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def make_book(work, bookgen, entry):
    path = os.path.join(work, f'book-{entry}.txt')
    if os.path.exists(path):
        return path
    if entry == 'many':
        text = ('　　天色暗了下来，雨落在老城的石板路上。' * 16 + '\n').encode()
        with open(path + '.part', 'wb') as out:
            out.write(b''.join(('第%d章\n' % n).encode() + text for n in range(1, 100001)))
        os.replace(path + '.part', path)
    else:
        subprocess.run([bookgen, '--headings', path, entry], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def epub_args(quillan, entry, book, out):
    encoding = [] if entry == 'many' else ['--encoding=gbk']
    return [quillan, '-q', '--format=epub'] + encoding + [book, out + '/']


def same_bytes(quillan, old, entry, book, work):
    """The book of one thread, of the processors' count and of OLD agree."""
    outs = []
    for label, program, threads in (('one', quillan, '1'), ('cores', quillan, None),
                                    ('old', old, None)):
        if not program:
            continue
        out = os.path.join(work, 'check-' + label)
        env = dict(os.environ)
        env.pop('QUILLAN_DEFLATE_THREADS', None)
        if threads:
            env['QUILLAN_DEFLATE_THREADS'] = threads
        run(epub_args(program, entry, book, out), out, env=env)
        outs.append((label, out))
    first = outs[0][1]
    for label, out in outs[1:]:
        names = sorted(os.listdir(first))
        if names != sorted(os.listdir(out)):
            return f'{label}: other files'
        for name in names:
            if not filecmp.cmp(os.path.join(first, name), os.path.join(out, name), shallow=False):
                return f'{label}: {name} differs'
    return None


def measure(quillan, entry, book, work, cores_sets, rounds):
    out = os.path.join(work, 'out')
    commands = []
    for cores in cores_sets:
        taskset = ['/usr/bin/taskset', '-c', cores]
        commands.append((cores, 'quillan', taskset + epub_args(quillan, entry, book, out), None))
        commands.append((cores, 'gzip', taskset + [shutil.which('gzip'), '-6', '-c', book],
                         os.path.join(out, 'book.gz')))
    results = {index: [] for index in range(len(commands))}
    for round_ in range(rounds + 1):
        order = list(range(len(commands)))
        shift = round_ % len(order)
        for index in order[shift:] + order[:shift]:
            _, _, argv, stdout_path = commands[index]
            measured = run(argv, out, stdout_path)
            if round_ > 0:
                results[index].append(measured)
    return commands, results


def main():
    quillan, bookgen = sys.argv[1], sys.argv[2]
    old = sys.argv[3] if len(sys.argv) > 3 else None
    books = os.environ.get('QUILLAN_EPUB_BOOKS', '100000000 1073741824 many').split()
    cores_sets = os.environ.get('QUILLAN_EPUB_CORES', '0-3 0').split()
    runs = int(os.environ.get('QUILLAN_EPUB_RUNS', '5'))
    big_runs = int(os.environ.get('QUILLAN_EPUB_BIG_RUNS', '3'))
    work = os.environ.get('QUILLAN_EPUB_DIR', 'build/bench-epub')
    os.makedirs(work, exist_ok=True)
    print(f'load before: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} '
          f'{os.getloadavg()[2]:.2f} (1, 5, 15 min), {os.cpu_count()} processors')
    failed = False
    try:
        for entry in books:
            book = make_book(work, bookgen, entry)
            size = os.path.getsize(book)
            differs = same_bytes(quillan, old, entry, book, work)
            failed = failed or differs is not None
            rounds = big_runs if size >= BIG else runs
            commands, results = measure(quillan, entry, book, work, cores_sets, rounds)
            label = '100,000 chapters, UTF-8' if entry == 'many' else 'bench book, GBK'
            print(f'\n### {label}, {size} bytes, {rounds} rounds; same bytes with one thread, '
                  f'every thread{" and the old program" if old else ""}: '
                  f'{"yes" if differs is None else "NO (" + differs + ")"}\n')
            print('| processors | command | median wall ms | median CPU ms |')
            print('|---|---|---:|---:|')
            for index, (cores, name, _, _) in enumerate(commands):
                walls = [r[0] for r in results[index]]
                cpus = [r[1] for r in results[index]]
                print(f'| {cores} | {name} | {statistics.median(walls):.0f} | '
                      f'{statistics.median(cpus):.0f} |')
            print('\n| processors | quillan / gzip, median of round ratios | range |')
            print('|---|---:|---:|')
            for index in range(0, len(commands), 2):
                ratios = [q[0] / g[0] for q, g in zip(results[index], results[index + 1])]
                print(f'| {commands[index][0]} | {statistics.median(ratios):.2f} | '
                      f'{min(ratios):.2f} to {max(ratios):.2f} |')
    finally:
        print(f'\nload after: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} '
              f'{os.getloadavg()[2]:.2f}')
        if os.environ.get('QUILLAN_EPUB_KEEP') != '1':
            shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
