#!/usr/bin/env python3
"""What a tool switch costs, measured from outside: the open panel's dock
is clicked through every tool twice, the way a user clicks it (xdotool), and
for each click the script prints

- click to frame: wall time from the click to the new tool's first frame;
- switch to frame: wall time from the moment the application switched the
  tool to that frame (without the click's way through the X server);
- CPU to frame: the process's CPU time (all threads) from the switch to that
  frame;
- CPU 1 s: the process's CPU time from just before the click until one second
  after it (the switch, its animation and whatever the new tool starts),
  the sum of the threads' run times (nanoseconds). The pointer rests on the button
  for REST seconds first, so its hover and tool tip are not counted;
- main 1 s: the same for the interface thread alone (what a tool hands to
  its worker threads is not in it).

The first round is each tool's first show in the run, the second a later
switch (LATER rounds of them; TOOLS limits the clicks to a few tools, see
below). Runs RUNS times (a new application each time) and prints the medians,
and the worst run's CPU 1 s beside them (the target holds for every run).

Run inside a private session (tests/harness/with-session):
Usage: tests/harness/with-session bench/tool-switch.py BUILD_DIR [RUNS]
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from appmarks import App, prepare  # noqa: E402

SETTLE = 1.0  # seconds after the click whose CPU counts
# The pointer rests on the button this long before the click, so the
# button's hover and its tool tip (shown after 0.7 s) are over and are not
# counted as the switch's work.
REST = 1.2
# TOOLS: only these dock titles are clicked (comma-separated, at least two,
# so each click is a switch), e.g. TOOLS=Clipboard,Timers. LATER: how many
# rounds of later switches follow the first shows in each run.
TOOLS = [t.strip().lower() for t in os.environ.get("TOOLS", "").split(",") if t.strip()]
LATER = int(os.environ.get("LATER", "1"))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def toggle():
    xdotool("key", "ctrl+alt+super+space")


def dock_buttons(binary):
    """The dock's buttons as (title, x, y) in dock order, read through the
    test hook from an application started for that alone."""
    hook = tempfile.mkdtemp()
    app = App(binary, {"QUORVEL_TEST_HOOK_DIR": hook})
    try:
        if app.wait_for("notch-frame", timeout=30) is None:
            raise SystemExit("no first notch frame:\n" + app.log())
        time.sleep(0.5)
        toggle()
        path = os.path.join(hook, "visible-texts.txt")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            buttons = []
            if os.path.exists(path):
                with open(path) as f:
                    for line in f:
                        m = re.match(r"^([^\t]+)\t\t@(-?\d+),(-?\d+),(\d+),(\d+)$", line.rstrip("\n"))
                        if m and int(m.group(4)) == 26 and int(m.group(5)) == 26:
                            x, y = int(m.group(2)) + 13, int(m.group(3)) + 13
                            buttons.append((m.group(1), x, y))
            # The dock's row: the buttons that share the last row's y.
            if buttons:
                row = max(b[2] for b in buttons)
                buttons = [b for b in buttons if b[2] == row and b[0] != "Pick tools"]
                if len(buttons) >= 2:
                    return buttons
            time.sleep(0.2)
        raise SystemExit("no dock in the test hook's texts")
    finally:
        app.stop()


def one_run(binary, buttons):
    app = App(binary)
    rows = []
    try:
        if app.wait_for("notch-frame", timeout=30) is None:
            raise SystemExit("no first notch frame:\n" + app.log())
        time.sleep(2)  # the launch steps run out
        # The pointer waits on the dock's first button; the panel opens
        # around it.
        xdotool("mousemove", str(buttons[0][1]), str(buttons[0][2]))
        before = app.mark_count()
        toggle()
        if app.wait_for("tool-frame", after=before, timeout=10) is None:
            raise SystemExit("the panel did not open:\n" + app.log())
        time.sleep(1.5)
        # Every other tool, then back to the first, twice.
        order = buttons[1:] + buttons[:1]
        if TOOLS:
            order = [b for b in order if b[0].lower() in TOOLS]
        for round_ in ["first"] + ["later"] * LATER:
            for title, x, y in order:
                xdotool("mousemove", str(x), str(y))
                time.sleep(REST)
                count = app.mark_count()
                cpu_before = app.cpu_seconds()
                main_before = app.cpu_seconds(main_only=True)
                clicked = time.monotonic()
                xdotool("click", "1")
                switch = app.wait_for("tool-switch", after=count, timeout=10)
                frame = app.wait_for("tool-frame", after=count, timeout=10)
                if switch is None or frame is None:
                    raise SystemExit(f"no frame after the click on {title}:\n" + app.log())
                rest = clicked + SETTLE - time.monotonic()
                if rest > 0:
                    time.sleep(rest)
                cpu_after = app.cpu_seconds()
                main_after = app.cpu_seconds(main_only=True)
                rows.append((round_, frame.detail, frame.mono - clicked, frame.mono - switch.mono,
                             frame.cpu - switch.cpu, cpu_after - cpu_before, main_after - main_before))
    finally:
        app.stop()
    return rows


def main():
    binary, runs = prepare(__doc__, 3)
    buttons = dock_buttons(binary)
    table = {}
    order = []
    for _ in range(runs):
        for round_, tool, click, switch, cpu, cpu1, main1 in one_run(binary, buttons):
            key = (round_, tool)
            if key not in table:
                table[key] = []
                order.append(key)
            table[key].append((click, switch, cpu, cpu1, main1))
    print(f"medians of {runs} run(s), milliseconds; 'worst' is the highest of any run")
    print(f"{'switch':<6} {'tool':<13} {'click→frame':>11} {'switch→frame':>12} {'CPU→frame':>9} {'CPU 1 s':>8} {'worst':>6} {'main 1 s':>8} {'worst':>6}")
    for key in order:
        cols = [statistics.median(r[k] for r in table[key]) * 1000 for k in range(5)]
        worst = max(r[3] for r in table[key]) * 1000
        worst_main = max(r[4] for r in table[key]) * 1000
        print(f"{key[0]:<6} {key[1]:<13} {cols[0]:11.0f} {cols[1]:12.0f} {cols[2]:9.0f} {cols[3]:8.0f} {worst:6.0f} {cols[4]:8.0f} {worst_main:6.0f}")
    for round_ in ("first", "later"):
        print(f"CPU 1 s / main 1 s of each run, {'first shows' if round_ == 'first' else 'later switches'}:")
        for key in order:
            if key[0] == round_:
                print(f"  {key[1]:<13} " + " ".join(f"{r[3] * 1000:4.0f}/{r[4] * 1000:<4.0f}" for r in table[key]))
    print(f"load average (1 min) at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
