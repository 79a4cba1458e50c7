#!/usr/bin/env python3
"""The readers' window's survey of a book (quillan_survey: SurveyBook of
quillan_model, its chapters and then its characters and lines) against
`quillan --list-chapters` of the same book, in paired rounds (each round
runs both, the first of them alternating, after one unrecorded round),
reporting the medians of their wall times and of the rounds' ratios; then
the survey of a large book once, with the largest gap between two of its
progress reports. A measurement, not a test: it exits 0 whatever the
figures.

  python3 bench/survey.py QUILLAN SURVEY BOOKGEN

Settings (environment):
  QUILLAN_SURVEY_BYTES      the paired book's size (default 20000000)
  QUILLAN_SURVEY_BIG_BYTES  the large book's size (default 1073741824; 0: none)
  QUILLAN_SURVEY_RUNS       rounds (default 30)
  QUILLAN_SURVEY_DIR        scratch folder (default build/bench-survey), removed
                            at the end unless QUILLAN_SURVEY_KEEP=1
The books are quillan_bookgen --headings books, GBK, named as such.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def once(argv):
    start = time.perf_counter()
    completed = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    wall = (time.perf_counter() - start) * 1000
    if completed.returncode != 0:
        sys.exit(f"survey bench: {' '.join(argv)} failed")
    return wall, completed.stdout.decode()


def book(work, bookgen, size):
    path = os.path.join(work, f'book-{size}.txt')
    if not os.path.exists(path):
        subprocess.run([bookgen, '--headings', path, str(size)], check=True,
                       stdout=subprocess.DEVNULL)
    with open(path, 'rb') as warm:
        while warm.read(1 << 20):
            pass
    return path


def main():
    quillan, survey, bookgen = sys.argv[1:4]
    size = int(os.environ.get('QUILLAN_SURVEY_BYTES', '20000000'))
    big = int(os.environ.get('QUILLAN_SURVEY_BIG_BYTES', str(1 << 30)))
    runs = int(os.environ.get('QUILLAN_SURVEY_RUNS', '30'))
    work = os.environ.get('QUILLAN_SURVEY_DIR', 'build/bench-survey')
    os.makedirs(work, exist_ok=True)
    try:
        print(f'load before: {" ".join(f"{v:.2f}" for v in os.getloadavg())} (1, 5, 15 min), '
              f'{os.cpu_count()} processors')
        path = book(work, bookgen, size)
        commands = [[survey, path, 'gbk'], [quillan, '--list-chapters', '--encoding=gbk', path]]
        times = ([], [])
        for round_ in range(runs + 1):
            for index in ((0, 1) if round_ % 2 == 0 else (1, 0)):
                wall, out = once(commands[index])
                if round_ > 0:
                    times[index].append(wall)
        ratios = [s / q for s, q in zip(*times)]
        print(f'\n{size} bytes, {runs} rounds:\n')
        print('| command | median wall ms | fastest ms |')
        print('|---|---:|---:|')
        for index, label in enumerate(('quillan_survey (SurveyBook)', 'quillan --list-chapters')):
            print(f'| {label} | {statistics.median(times[index]):.2f} | {min(times[index]):.2f} |')
        print(f'\nsurvey / --list-chapters, median of round ratios: {statistics.median(ratios):.2f}'
              f' (range {min(ratios):.2f} to {max(ratios):.2f})')
        if big:
            path = book(work, bookgen, big)
            _, out = once([survey, path, 'gbk'])
            print(f'\n{big} bytes, one survey: {out.strip()}')
        print(f'\nload after: {" ".join(f"{v:.2f}" for v in os.getloadavg())}')
    finally:
        if os.environ.get('QUILLAN_SURVEY_KEEP') != '1':
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
