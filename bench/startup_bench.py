#!/usr/bin/env python3
"""Times programs from process start to a line on their standard output.

  startup_bench.py NAME RUNS PATTERN -- PROGRAM [ARGS...]

Starts PROGRAM RUNS times, one after another; each run is timed from just before the
process is created to the first output line that matches PATTERN (a regular expression),
then the program is ended if it has not ended by itself. Prints `NAME_median_ms`,
`NAME_min_ms` and `NAME_max_ms`. A run that ends or stays silent without the line fails
the benchmark: a figure is only printed for a program that got there.
"""
import re
import statistics
import subprocess
import sys
import time


def one_run(command, pattern):
    started = time.monotonic()
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as process:
        try:
            for line in process.stdout:
                if pattern.search(line):
                    return (time.monotonic() - started) * 1000.0
            return None
        finally:
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        sys.exit(__doc__)
    name, runs, pattern = sys.argv[1], int(sys.argv[2]), re.compile(sys.argv[3])
    command = sys.argv[5:]
    times = []
    for _ in range(runs):
        elapsed = one_run(command, pattern)
        if elapsed is None:
            sys.exit(f"{name}: {command[0]} ended without printing /{pattern.pattern}/")
        times.append(elapsed)
    print(f"{name}_median_ms: {statistics.median(times):.1f}")
    print(f"{name}_min_ms: {min(times):.1f}")
    print(f"{name}_max_ms: {max(times):.1f}")


if __name__ == "__main__":
    main()
