#!/usr/bin/env python3
"""Start-up: `quillan --version` against `split --version`, in paired rounds
(each round runs both, the first of them alternating, each started with
posix_spawn and waited for, its output to /dev/null), reporting the medians
of their wall times, of the rounds' differences and of their ratios, and the
shared libraries quillan loads (ldd). A measurement, not a test: it prints
the figures and exits 0 whatever they are.

  python3 bench/startup.py QUILLAN [ROUNDS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def once(argv, null):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
    os.waitpid(pid, 0)
    return (time.perf_counter() - start) * 1000


def main():
    quillan = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    split = shutil.which('split')
    commands = [[quillan, '--version'], [split, '--version']]
    null = os.open(os.devnull, os.O_WRONLY)
    for command in commands:  # unrecorded: the files in the page cache
        once(command, null)
    times = ([], [])
    for round_ in range(rounds):
        order = (0, 1) if round_ % 2 == 0 else (1, 0)
        for index in order:
            times[index].append(once(commands[index], null))
    libraries = subprocess.run(['ldd', quillan], capture_output=True, text=True).stdout
    print(f'load: {" ".join(f"{v:.2f}" for v in os.getloadavg())} (1, 5, 15 min); '
          f'{rounds} rounds')
    print('| command | median ms | fastest ms |')
    print('|---|---:|---:|')
    for index, command in enumerate(commands):
        print(f'| `{os.path.basename(command[0])} --version` | '
              f'{statistics.median(times[index]):.3f} | {min(times[index]):.3f} |')
    differences = [q - s for q, s in zip(*times)]
    ratios = [q / s for q, s in zip(*times)]
    print(f'\nquillan - split, median of rounds: {statistics.median(differences):.3f} ms; '
          f'quillan / split: {statistics.median(ratios):.2f}')
    print('\nldd ' + quillan + ':\n' + libraries)


if __name__ == '__main__':
    main()
