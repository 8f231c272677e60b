#!/usr/bin/env python3
"""Start-up of the application, measured from outside: the wall time and the
process's CPU time (all threads, user + system) at the first frame of the
closed notch, and the CPU time used in the first five seconds.

Run inside a private session (tests/harness/with-session): the script marks
the first run as done, starts the application once to let it make its files
(not counted), then RUNS times, and prints each run and the medians.

Usage: tests/harness/with-session bench/app-startup.py BUILD_DIR [RUNS]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from appmarks import App, prepare  # noqa: E402

WINDOW = 5.0  # seconds of start-up whose CPU time is counted


def one_run(binary):
    app = App(binary)
    frame = app.wait_for("notch-frame", timeout=30)
    if frame is None:
        app.stop()
        raise SystemExit("no first notch frame within 30 s:\n" + app.log())
    rest = app.started + WINDOW - time.monotonic()
    if rest > 0:
        time.sleep(rest)
    cpu5 = app.cpu_seconds()
    app.stop()
    return frame.mono - app.started, frame.cpu, cpu5


def main():
    binary, runs = prepare(__doc__, 7)
    one_run(binary)  # the first start makes the support folder and its files
    rows = []
    print(f"{'run':>4} {'wall to notch s':>16} {'CPU at notch s':>15} {'CPU first 5 s':>14}")
    for i in range(runs):
        wall, cpu, cpu5 = one_run(binary)
        rows.append((wall, cpu, cpu5))
        print(f"{i + 1:>4} {wall:16.3f} {cpu:15.3f} {cpu5:14.3f}", flush=True)
    med = [statistics.median(r[k] for r in rows) for k in range(3)]
    print(f"{'med':>4} {med[0]:16.3f} {med[1]:15.3f} {med[2]:14.3f}")
    load = os.getloadavg()[0]
    print(f"load average (1 min) at the end: {load:.1f}")


if __name__ == "__main__":
    main()
