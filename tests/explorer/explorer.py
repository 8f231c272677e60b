#!/usr/bin/env python3
"""Drives the built app with seeded random, real input through X and fails
on the first sign that something a user did broke it.

Runs inside the session harness (tests/harness/with-session): it starts the
app once per seed with a fresh configuration and, for the time given, moves
the pointer in and out of the notch, clicks and right-clicks the controls
the test hook lists, presses Escape, Space, Return, Tab and the arrows,
types text, switches tools in the dock, presses the hot key and drags,
while agent events and clipboard changes arrive meanwhile.

A run fails on:
  - the app ending (a signal, a sanitizer's exit or any exit at all);
  - a sanitizer report or a C library heap check in the app's output;
  - a Qt painter warning in the app's output;
  - the interface thread not answering the test hook's ping for more
    than the stall limit (2 s) of its own time: time it only waited for a
    processor that the machine gave to other programs does not count, so
    a busy machine does not make a stall of the app's.
It then prints the seed, the finding and the file of the events that led to
it; `--replay FILE` performs those events again, and `--shrink` looks for
the shortest tail of them that brings the same kind of finding.

Usage (inside tests/harness/with-session):
  explorer.py --bin build/quorvel --seeds 1,2,3 --seconds 60 [--every-tool] [--shrink]
  explorer.py --bin build/quorvel --replay build/explore/seed-3/events.json

Needs python3, xdotool, xclip, dbus-send and ImageMagick's import (for a
picture of the screen at a finding).
"""

import argparse
import json
import os
import random
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Dock titles and the stored name of each tool, in the dock's default order.
TOOLS = [
    ("Home", "home"),
    ("Revenue", "sales"),
    ("AI Usage", "aiUsage"),
    ("System", "system"),
    ("Now Playing", "nowPlaying"),
    ("File Shelf", "shelf"),
    ("Clipboard", "clipboard"),
    ("Ask", "ask"),
    ("Calendar", "calendar"),
    ("Reminders", "reminders"),
    ("Timers", "timers"),
    ("To-Dos", "todos"),
    ("Quick Note", "quickNote"),
    ("Weather", "weather"),
    ("Stocks", "stocks"),
    ("Converter", "converter"),
    ("Emoji", "emoji"),
    ("Teleprompter", "teleprompter"),
    ("Mirror", "mirror"),
]
TOOL_IDS = dict(TOOLS)

KEYS = ["Escape", "Escape", "space", "Return", "Tab", "shift+Tab", "Left", "Right", "Up", "Down", "BackSpace", "ctrl+a"]
WORDS = ["hello", "12", "3.5", "-7", "1e308", "0", "100 km", "ünï", "✓ done", "日本", "a b c", "x" * 120, "42\n", "NaN"]

FINDINGS = [
    ("sanitizer", re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")),
    ("heap", re.compile(r"double free|munmap_chunk\(\)|free\(\): invalid|malloc\(\): |corrupted size|malloc_consolidate")),
    ("painter", re.compile(r"QPainter::|Painter not active|paint device can only be painted by one painter")),
]

STALL_LIMIT = 2.0
PING_EVERY = 0.25


def log(*parts):
    print("explorer:", *parts, flush=True)


def xdo(*argv):
    # xdotool fails only when the display is gone: that ends the run.
    subprocess.run(("xdotool",) + argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
    m = re.search(r"dimensions:\s+(\d+)x(\d+)", out)
    return int(m.group(1)), int(m.group(2))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        m = re.search(r"project\(Quorvel VERSION ([0-9.]+)", f.read())
    return m.group(1) if m else "0"


class Finding(Exception):
    def __init__(self, kind, text, event=0):
        super().__init__(f"{kind}: {text}")
        self.kind = kind
        self.text = text
        # How many events had been performed when it showed.
        self.event = event


class Control:
    __slots__ = ("name", "desc", "x", "y", "w", "h")

    def __init__(self, name, desc, x, y, w, h):
        self.name, self.desc, self.x, self.y, self.w, self.h = name, desc, x, y, w, h

    @property
    def label(self):
        return f"{self.name}\t{self.desc}"


def read_controls(path, width, height):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    controls = []
    for line in lines:
        m = re.match(r"^(.*)\t(.*)\t@(-?\d+),(-?\d+),(\d+),(\d+)$", line)
        if not m:
            continue
        c = Control(m.group(1), m.group(2), *(int(m.group(i)) for i in range(3, 7)))
        if c.w <= 0 or c.h <= 0:
            continue
        cx, cy = c.x + c.w // 2, c.y + c.h // 2
        if 0 <= cx < width and 0 <= cy < height:
            controls.append(c)
    return controls


class App:
    """The app under test, its output watched line by line and its
    interface thread pinged through the test hook."""

    def __init__(self, binary, seed_dir, hook, env, ignored=(), stall_limit=STALL_LIMIT):
        self.hook = hook
        self.stall_limit = stall_limit
        self.ignored = set(ignored)
        self.log_path = os.path.join(seed_dir, "app.log")
        self.log = open(self.log_path, "w", encoding="utf-8", errors="replace")
        self.proc = subprocess.Popen(
            [binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT
        )
        self.findings = []
        self.exit_code = None
        # The number of the event last performed, for what the app says.
        self.event = 0
        self.lock = threading.Lock()
        self.worst_ping = 0.0
        self.pings = 0
        self.stopping = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.pinger = threading.Thread(target=self._ping, daemon=True)
        self.pinger.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.log.write(line + "\n")
                self.log.flush()
            for kind, pattern in FINDINGS:
                if kind not in self.ignored and pattern.search(line):
                    with self.lock:
                        self.findings.append((kind, line, self.event))

    def _ping(self):
        path = os.path.join(self.hook, "ping")
        sock = None
        # The hook listens once the app's event loop runs; startup itself is
        # not measured.
        while not self.stopping and self.proc.poll() is None:
            if os.path.exists(path):
                try:
                    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    sock.connect(path)
                    break
                except OSError:
                    sock.close()
                    sock = None
            time.sleep(0.05)
        if sock is None:
            return
        while not self.stopping and self.proc.poll() is None:
            sent = time.monotonic()
            queued = self._queued()
            try:
                sock.sendall(b"p")
            except OSError:
                return
            stalled = False
            while not self.stopping:
                ready, _, _ = select.select([sock], [], [], 0.1)
                took = self._busy(sent, queued)
                if ready:
                    try:
                        answer = sock.recv(64)
                    except OSError:
                        answer = b""
                    if not answer:
                        return  # the app went; the main loop reports that
                    break
                if self.proc.poll() is not None:
                    return
                if took > self.stall_limit and not stalled:
                    stalled = True
                    with self.lock:
                        self.findings.append(("stall", f"the interface thread did not answer for "
                                              f"{self.stall_limit:g} s of its own time", self.event))
            with self.lock:
                self.pings += 1
                self.worst_ping = max(self.worst_ping, took)
                if stalled:
                    self.findings.append(("stall", f"it answered after {took:.1f} s of its own time "
                                          f"({time.monotonic() - sent:.1f} s in all)", self.event))
            time.sleep(PING_EVERY)
        sock.close()

    def _queued(self):
        # The time the interface thread (the process's first) has spent
        # ready to run but waiting for a processor, in seconds.
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/schedstat") as f:
                return int(f.read().split()[1]) / 1e9
        except (OSError, ValueError, IndexError):
            return 0.0

    def _busy(self, sent, queued):
        # How long the ping has waited, less the time the thread only waited
        # for a processor: a machine busy with other work delays every
        # answer, and that is not the app's stall.
        return max(0.0, (time.monotonic() - sent) - (self._queued() - queued))

    def mark(self, number, event):
        # The log shows which event came before each line of the app's.
        with self.lock:
            self.event = number
            self.log.write(f"#explorer event {number}: {json.dumps(event, ensure_ascii=False)}\n")
            self.log.flush()

    def ready(self):
        return self.pings > 0

    def check(self):
        with self.lock:
            if self.findings:
                raise Finding(*self.findings[0])
        code = self.proc.poll()
        if code is not None:
            self.reader.join(5)
            with self.lock:
                if self.findings:
                    raise Finding(*self.findings[0])
                event = self.event
            if code < 0:
                raise Finding("ended", f"the app ended on signal {signal.Signals(-code).name}", event)
            raise Finding("ended", f"the app exited with status {code}", event)

    def settle_after_finding(self, finding):
        # A sanitizer or heap report ends the process and is many lines
        # long: give it the time to be written out whole. Other findings
        # leave the app running; a moment shows what follows them.
        dying = finding.kind in ("sanitizer", "heap", "ended")
        try:
            self.proc.wait(timeout=30 if dying else 1)
        except subprocess.TimeoutExpired:
            pass
        # How it ended by itself, before it is stopped.
        self.exit_code = self.proc.poll()
        self.stop()

    # A stall or a warning often comes just before the app ends (a thread
    # busy freeing what it should not, a report being written): the end is
    # what matters.
    SEVERITY = ["sanitizer", "heap", "ended", "stall", "painter", "start"]

    def gravest(self, first):
        found = [Finding(*f) for f in self.findings]
        code = self.exit_code
        if code is not None and code != 0 and not any(f.kind in ("sanitizer", "heap") for f in found):
            name = signal.Signals(-code).name if code < 0 else f"status {code}"
            found.append(Finding("ended", f"the app ended ({name})", self.event))
        found.append(first)
        return min(found, key=lambda f: self.SEVERITY.index(f.kind) if f.kind in self.SEVERITY else 99)

    def stop(self):
        self.stopping = True
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(5)
        self.pinger.join(5)
        self.log.close()


class Explorer:
    def __init__(self, args, seed, out, name=None, replaying=False):
        self.args = args
        self.seed = seed
        self.rng = random.Random(seed)
        self.width, self.height = screen_size()
        self.cx = self.width // 2
        self.out = out
        # A replay keeps its own folder: the file it replays may be in the
        # seed's.
        self.seed_dir = os.path.join(out, name or f"seed-{seed}")
        self.replaying = replaying
        shutil.rmtree(self.seed_dir, ignore_errors=True)
        os.makedirs(self.seed_dir)
        self.work = tempfile.mkdtemp(prefix=f"explore-{seed}-")
        self.hook = os.path.join(self.work, "hook")
        os.makedirs(self.hook)
        self.texts = os.path.join(self.hook, "visible-texts.txt")
        self.events = []
        self.visited = set()
        self.hidden = set()
        self.clicked = set()
        self.helpers = []
        # The program the last file was dragged from (see drop_file).
        self.drag_source = None
        self.app = None
        self.last_click = (self.cx, 100)
        # The test window that drags a file, built beside the app's tests.
        dragger = os.path.join(os.path.dirname(args.bin), "tests", "quorvel_drag_source")
        self.dragger = dragger if os.access(dragger, os.X_OK) else None

    # ---- the app's world ------------------------------------------------------

    def prepare(self, first_tool):
        cfg = os.path.join(self.work, "config")
        data = os.path.join(self.work, "data")
        cache = os.path.join(self.work, "cache")
        for d in (cfg, data, cache):
            os.makedirs(d, exist_ok=True)
        os.makedirs(os.path.join(cfg, "Quorvel"), exist_ok=True)
        defaults = {
            "didOnboard": {"type": "bool", "value": True},
            "whatsNew.lastSeen": {"type": "string", "value": project_version()},
            "lastTool": {"type": "string", "value": first_tool},
        }
        with open(os.path.join(cfg, "Quorvel", "defaults.json"), "w") as f:
            json.dump(defaults, f)
        # Two files on the shelf, so its tiles are there to be clicked.
        for i, name in enumerate(["report.txt", "photo notes.md"]):
            folder = os.path.join(data, "Quorvel", "Shelf", f"item-{i}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name), "w") as f:
                f.write(f"shelf file {i}\n")
        # A file to copy, for pastes onto the shelf.
        self.loose_file = os.path.join(self.work, "loose file.txt")
        with open(self.loose_file, "w") as f:
            f.write("copied by the explorer\n")
        self.defaults_path = os.path.join(cfg, "Quorvel", "defaults.json")
        env = dict(os.environ)
        env.update(
            XDG_CONFIG_HOME=cfg,
            XDG_DATA_HOME=data,
            XDG_CACHE_HOME=cache,
            QUORVEL_TEST_HOOK_DIR=self.hook,
            # Freed memory filled with a pattern: a read of a freed view
            # goes wrong at once instead of by chance.
            MALLOC_PERTURB_="165",
        )
        supp = os.path.join(ROOT, "tests", "sanitizers")
        env.setdefault(
            "ASAN_OPTIONS",
            f"detect_leaks=0:halt_on_error=1:abort_on_error=0:detect_odr_violation=0:suppressions={supp}/asan.supp",
        )
        env.setdefault("UBSAN_OPTIONS", f"halt_on_error=1:print_stacktrace=1:suppressions={supp}/ubsan.supp")
        self.env = env

    def start(self):
        self.app = App(self.args.bin, self.seed_dir, self.hook, self.env, self.args.ignore, self.args.stall_limit)
        deadline = time.monotonic() + self.args.start_timeout
        while not (self.app.ready() and os.path.exists(self.texts)):
            self.app.check()
            if time.monotonic() > deadline:
                raise Finding("start", f"the app did not answer its first ping within {self.args.start_timeout} s")
            time.sleep(0.05)

    def controls(self):
        return read_controls(self.texts, self.width, self.height)

    def find(self, label):
        # The dock's button rather than a card of the same name.
        found = [c for c in self.controls() if c.label == label]
        return max(found, key=lambda c: c.y) if found else None

    def hidden_tools(self):
        # The dock titles of the tools the run's own clicks took out of the
        # dock (Settings, Tools): the app shows those nowhere.
        try:
            with open(self.defaults_path) as f:
                stored = json.load(f).get("hiddenTools", {}).get("value", [])
        except (OSError, ValueError, AttributeError):
            return set()
        return {title for title, raw in TOOLS if isinstance(stored, list) and raw in stored}

    def stored_tool(self):
        try:
            with open(self.defaults_path) as f:
                return json.load(f).get("lastTool", {}).get("value")
        except (OSError, ValueError):
            return None

    def dock_button(self, title, controls=None):
        # The dock's buttons carry the tool's title; the dock is the lowest
        # row of them, below any card that shows the same word.
        found = [c for c in (self.controls() if controls is None else controls)
                 if c.name == title and c.w <= 60 and c.h <= 60]
        return max(found, key=lambda c: c.y) if found else None

    # ---- input ------------------------------------------------------------------

    def move(self, x, y):
        # An absolute move is a warp no device reports; the one-pixel step
        # after it is real motion.
        xdo("mousemove", str(max(0, x - 1)), str(y), "mousemove_relative", "1", "0")

    def perform(self, e):
        do = e["do"]
        if do == "hover_in":
            self.move(self.cx + e.get("dx", 0), 2)
        elif do in ("hover_out", "move"):
            self.move(e["x"], e["y"])
        elif do in ("click", "dock"):
            x, y = e["x"], e["y"]
            target = e.get("target")
            if target and self.replaying:
                # Where the control is now, when it is on screen; a replay
                # that starts later than the run did may find the panel
                # closed where the run had it open.
                found = self.find(target)
                if found is None and not self.panel_open(self.controls()):
                    self.move(self.cx, 2)
                    deadline = time.monotonic() + 3
                    while found is None and time.monotonic() < deadline:
                        self.app.check()
                        time.sleep(0.1)
                        found = self.find(target)
                if found is not None:
                    x, y = found.x + found.w // 2, found.y + found.h // 2
            self.move(x, y)
            time.sleep(0.05)
            xdo("click", str(e.get("button", 1)))
            self.last_click = (x, y)
        elif do == "menu_pick":
            x, y = self.last_click
            self.move(x + e["dx"], y + e["dy"])
            time.sleep(0.05)
            xdo("click", "1")
        elif do == "key":
            xdo("key", "--clearmodifiers", e["key"])
        elif do == "type":
            xdo("type", "--delay", "15", "--", e["text"])
        elif do == "hotkey":
            xdo("key", "ctrl+alt+super+space")
        elif do == "drag":
            self.move(e["x1"], e["y1"])
            xdo("mousedown", "1")
            steps = 6
            for i in range(1, steps + 1):
                self.move(e["x1"] + (e["x2"] - e["x1"]) * i // steps, e["y1"] + (e["y2"] - e["y1"]) * i // steps)
                time.sleep(0.02)
            xdo("mouseup", "1")
        elif do == "agent":
            hook = {"session_id": f"explore-{self.seed}", "cwd": self.work, "hook_event_name": e["hook"],
                    "message": e.get("message", "")}
            p = subprocess.Popen([self.args.bin, "--agent-event", e["agent"], e["kind"]], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.feed(p, json.dumps(hook).encode())
        elif do == "agent_raw":
            self.helpers.append(subprocess.Popen(
                ["dbus-send", "--session", "--type=signal", "/app/quorvel", "app.quorvel.Agent.Event",
                 "string:" + e["payload"]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        elif do == "clip":
            # xclip keeps serving the selection until another owner takes it.
            if e.get("file"):
                data, kind = f"file://{self.loose_file}\r\n".replace(" ", "%20"), "text/uri-list"
            else:
                data, kind = e["text"], "UTF8_STRING"
            p = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", kind], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.feed(p, data.encode())
        elif do == "drop_file":
            self.drop_file()
        elif do == "pause":
            pass
        else:
            raise ValueError(f"unknown event {do!r}")
        time.sleep(e.get("after", 0.1))
        self.helpers = [p for p in self.helpers if p.poll() is None]

    def drop_file(self):
        # A file dragged from another program onto the closed notch, as from
        # a file manager: the pointer rests on the notch while it drags,
        # then lets go inside what opened.
        self.end_drag_source()
        source = subprocess.Popen([self.dragger, self.loose_file, "200", "600"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=self.env)
        kept = False
        try:
            ready, _, _ = select.select([source.stdout], [], [], 10)
            if not ready or b"ready" not in source.stdout.readline():
                return
            self.move(280, 650)
            time.sleep(0.3)
            xdo("mousedown", "1")
            for _ in range(10):
                xdo("mousemove_relative", "6", "0")
                time.sleep(0.03)
            xdo("mousemove", str(self.cx - 2), "40")
            for _ in range(12):
                xdo("mousemove_relative", "0", "-3")
                time.sleep(0.05)
            for _ in range(12):
                xdo("mousemove_relative", "1", "0")
                time.sleep(0.05)
                xdo("mousemove_relative", "--", "-1", "0")
                time.sleep(0.05)
            for _ in range(10):
                xdo("mousemove_relative", "0", "12")
                time.sleep(0.04)
            xdo("mouseup", "1")
            # The source's drag returns as soon as it has sent the drop, and
            # the app asks it for the dropped data only when it handles the
            # drop. A source gone by then never answers, and the app waits
            # for it (Qt's own limit, seconds): it stays up until the next
            # drop or the end of the run, as a file manager does.
            select.select([source.stdout], [], [], 5)
            self.drag_source = source
            kept = True
        finally:
            if not kept:
                source.kill()
                source.wait()

    def end_drag_source(self):
        if self.drag_source is not None:
            self.drag_source.kill()
            self.drag_source.wait()
            self.drag_source = None

    def feed(self, p, data):
        # A helper may end before reading all of its input (a relay that
        # found no bus); that is its business, not a finding.
        try:
            p.stdin.write(data)
        except BrokenPipeError:
            pass
        try:
            p.stdin.close()
        except BrokenPipeError:
            pass
        self.helpers.append(p)

    # ---- choosing what to do ----------------------------------------------------

    def pick_control(self):
        controls = self.controls()
        # The dock's buttons have an event of their own; a click goes to
        # what the tool shows.
        dock = {id(self.dock_button(title, controls)) for title, _ in TOOLS}
        controls = [c for c in controls if id(c) not in dock] or controls
        if not controls:
            return None
        # Smaller widgets are more often controls, the big ones frames, but
        # a tile or a card is a control too; controls never clicked yet come
        # first, so a run reaches further.
        weights = [(4.0 if c.label not in self.clicked else 1.0) / max(1.0, (c.w * c.h) ** 0.25) for c in controls]
        return self.rng.choices(controls, weights)[0]

    # How often each kind of event comes, with the panel open and closed:
    # a closed panel mostly gets opened again, an open one gets used.
    WEIGHTS_OPEN = {"hover_in": 3, "hover_out": 5, "move": 6, "click": 30, "menu_pick": 6, "key": 16, "type": 8,
                    "dock": 10, "hotkey": 2, "drag": 4, "agent": 4, "agent_raw": 1, "clip": 4, "outside": 2,
                    "pause": 1, "drop_file": 1}
    WEIGHTS_CLOSED = {"hover_in": 45, "hotkey": 10, "click": 10, "key": 5, "agent": 10, "agent_raw": 2, "clip": 6,
                      "move": 6, "pause": 6, "drop_file": 3}

    def panel_open(self, controls):
        return any(c.name == "Pick tools" for c in controls)

    def next_event(self, elapsed, duration):
        rng = self.rng
        after = rng.choice([0.05, 0.1, 0.2, 0.3, 0.5, 0.8])
        if self.args.every_tool:
            due = len(TOOLS) * min(1.0, elapsed / (duration * 0.9))
            if len(self.visited) < due:
                return self.dock_event(next(t for t, _ in self.tool_order if t not in self.visited), after)
        last = self.events[-1] if self.events else {}
        if last.get("do") == "click" and rng.random() < 0.3:
            # Second thoughts right after a click: what it opened is left
            # with Escape or by leaving the panel, while it is still up.
            if rng.random() < 0.6:
                return {"do": "key", "key": "Escape", "after": after}
            return {"do": "hover_out", "x": rng.randint(0, self.width - 1),
                    "y": rng.randint(self.height // 2, self.height - 1), "after": max(after, 0.6)}
        is_open = self.panel_open(self.controls())
        if not is_open and last.get("do") == "hover_in":
            # Resting on the notch again opens nothing: the pointer leaves
            # first, as a user's would.
            return {"do": "hover_out", "x": rng.randint(0, self.width - 1),
                    "y": rng.randint(self.height // 2, self.height - 1), "after": max(after, 0.3)}
        weights = self.WEIGHTS_OPEN if is_open else self.WEIGHTS_CLOSED
        kinds = sorted(k for k in weights if k != "drop_file" or self.dragger)
        kind = rng.choices(kinds, [weights[k] for k in kinds])[0]
        if kind == "hover_in":
            return {"do": "hover_in", "dx": rng.randint(-40, 40), "after": max(after, 0.4)}
        if kind == "hover_out":
            return {"do": "hover_out", "x": rng.randint(0, self.width - 1),
                    "y": rng.randint(self.height // 2, self.height - 1), "after": after}
        if kind == "move":
            return {"do": "move", "x": self.cx + rng.randint(-350, 350), "y": rng.randint(0, 480), "after": after}
        if kind == "outside":
            return {"do": "click", "button": 1, "x": rng.randint(0, self.width // 5),
                    "y": rng.randint(self.height // 2, self.height - 1), "after": after}
        if kind == "click":
            c = self.pick_control()
            if c is None:
                return {"do": "hover_in", "after": 0.5}
            button = 3 if rng.random() < 0.2 else 1
            self.clicked.add(c.label)
            return {"do": "click", "button": button, "target": c.label, "x": c.x + rng.randint(0, c.w - 1),
                    "y": c.y + rng.randint(0, c.h - 1), "after": after}
        if kind == "menu_pick":
            return {"do": "menu_pick", "dx": rng.randint(5, 120), "dy": rng.randint(10, 160), "after": after}
        if kind == "key":
            return {"do": "key", "key": rng.choice(KEYS), "after": after}
        if kind == "type":
            return {"do": "type", "text": rng.choice(WORDS), "after": after}
        if kind == "dock":
            return self.dock_event(rng.choice(TOOLS)[0], after)
        if kind == "hotkey":
            return {"do": "hotkey", "after": max(after, 0.3)}
        if kind == "drag":
            c = self.pick_control()
            if c is None:
                return {"do": "pause", "after": after}
            x1, y1 = c.x + c.w // 2, c.y + c.h // 2
            return {"do": "drag", "x1": x1, "y1": y1, "x2": x1 + rng.randint(-200, 200),
                    "y2": max(0, y1 + rng.randint(-150, 300)), "after": after}
        if kind == "agent":
            kind, hook = rng.choice([("done", "Stop"), ("needs", "Notification"), ("error", "StopFailure")])
            return {"do": "agent", "agent": rng.choice(["claude", "codex"]), "kind": kind, "hook": hook,
                    "message": rng.choice(WORDS), "after": after}
        if kind == "agent_raw":
            payload = rng.choice([
                '{"agent":"codex","kind":"needs","date":1,"project":"p","message":"approve?"}',
                '{"agent":"claude","kind":"done","date":1e300}',
                '{"agent":"x"}', "[]", "not json", '{"agent":"claude","kind":"error","date":-5,"appPID":-1}',
            ])
            return {"do": "agent_raw", "payload": payload, "after": after}
        if kind == "drop_file":
            return {"do": "drop_file", "after": after}
        if kind == "clip":
            if rng.random() < 0.4:
                return {"do": "clip", "file": True, "after": after}
            return {"do": "clip", "text": rng.choice(WORDS), "after": after}
        return {"do": "pause", "after": round(rng.uniform(0.3, 1.5), 2)}

    def dock_event(self, title, after):
        button = self.dock_button(title)
        # The dock shows with the open panel: open it first. A pointer that
        # rests on the notch since the panel closed does not open it again,
        # so each try but the first leaves the notch before coming back, and
        # the last one is the hot key.
        tries = [[{"do": "hover_in", "after": 0.0}],
                 [{"do": "hover_out", "x": self.cx + 500, "y": self.height // 2, "after": 0.5},
                  {"do": "hover_in", "after": 0.0}],
                 [{"do": "key", "key": "Escape", "after": 0.3},
                  {"do": "hover_out", "x": self.cx + 500, "y": self.height // 2, "after": 0.5},
                  {"do": "hotkey", "after": 0.0}]]
        for steps in tries:
            if button is not None:
                break
            for e in steps:
                self.events.append(e)
                self.app.mark(len(self.events), e)
                self.perform(e)
            deadline = time.monotonic() + 2.5
            while button is None and time.monotonic() < deadline:
                self.app.check()
                time.sleep(0.1)
                button = self.dock_button(title)
        if button is None:
            return {"do": "pause", "after": after}
        return {"do": "dock", "tool": title, "target": button.label, "x": button.x + button.w // 2,
                "y": button.y + button.h // 2, "after": max(after, 0.3)}

    # ---- a run ----------------------------------------------------------------------

    def explore(self, duration, first_tool):
        self.tool_order = list(TOOLS)
        self.rng.shuffle(self.tool_order)
        self.prepare(first_tool)
        self.start()
        started = time.monotonic()
        while True:
            elapsed = time.monotonic() - started
            if elapsed >= duration:
                break
            e = self.next_event(elapsed, duration)
            self.events.append(e)
            self.app.mark(len(self.events), e)
            self.perform(e)
            self.note_visit(e)
            self.app.check()
        if self.args.every_tool:
            # On a busy machine the random part may end before the last
            # tools' turns came: they are visited now, a few tries each, so
            # a tool is reported as never shown only when the app would not
            # show it.
            self.hidden = self.hidden_tools()
            for title, _ in self.tool_order:
                for _ in range(3):
                    if title in self.visited or title in self.hidden:
                        break
                    e = self.dock_event(title, 0.3)
                    self.events.append(e)
                    self.app.mark(len(self.events), e)
                    self.perform(e)
                    self.note_visit(e)
                    self.app.check()
        # Input done: what was set off has its moment to go wrong.
        self.quiet_checks()

    def replay(self, events):
        self.prepare(events["first_tool"])
        self.start()
        for e in events["events"]:
            self.events.append(e)
            self.app.mark(len(self.events), e)
            self.perform(e)
            self.app.check()
        self.quiet_checks()

    def quiet_checks(self):
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            self.app.check()
            time.sleep(0.1)

    def note_visit(self, e):
        if e["do"] != "dock":
            return
        # The click is taken when the tool is stored as the last one shown.
        want = TOOL_IDS[e["tool"]]
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            if self.stored_tool() == want:
                self.visited.add(e["tool"])
                return
            self.app.check()
            time.sleep(0.05)

    def finish(self):
        if self.app:
            self.app.stop()
        self.end_drag_source()
        for p in self.helpers:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def save_events(self, first_tool):
        path = os.path.join(self.seed_dir, "events.json")
        with open(path, "w") as f:
            json.dump({"seed": self.seed, "first_tool": first_tool, "events": self.events}, f, indent=1,
                      ensure_ascii=False)
        return path


def run_once(args, seed, out, duration=0, events=None, name=None):
    """One run of the app: random events for `duration`, or the events of
    `events` (a saved run). Returns (finding or None, explorer, longest ping)."""
    ex = Explorer(args, seed, out, name, replaying=events is not None)
    # The first tool comes from the seed's own stream, before any event.
    first_tool = events["first_tool"] if events else random.Random(seed).choice(TOOLS)[1]
    try:
        if events:
            ex.replay(events)
        else:
            ex.explore(duration, first_tool)
        ex.app.check()
        worst = ex.app.worst_ping
        ex.finish()
        ex.saved = ex.save_events(first_tool)
        return None, ex, worst
    except Finding as finding:
        # The screen as the finding left it, before the app is stopped.
        subprocess.run(["import", "-window", "root", os.path.join(ex.seed_dir, "screen.png")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if ex.app:
            ex.app.settle_after_finding(finding)
            finding = ex.app.gravest(finding)
        ex.saved = ex.save_events(first_tool)
        ex.finish()
        return finding, ex, None
    except BaseException:
        # The explorer's own fault (or Ctrl+C): leave nothing running.
        ex.finish()
        raise


def shrink(args, seed, finding, ex):
    """The shortest tail of the events before `finding` that brings the same
    kind of finding again, tried with 3, 6, 12... events; None when only the
    whole run does."""
    with open(ex.saved) as f:
        doc = json.load(f)
    before = doc["events"][:max(finding.event, 1)]
    count = 3
    while count < len(before):
        tail = dict(doc, events=before[-count:])
        again, shorter, _ = run_once(args, seed, args.out, events=tail, name=f"seed-{seed}-last-{count}")
        log(f"seed {seed}: the last {count} events alone: "
            + (f"{again.kind}: {again.text}" if again else "no finding"))
        if again and again.kind == finding.kind:
            return again, shorter
        count *= 2
    return None


def report(args, seed, finding, ex):
    print(f"explorer: FINDING with seed {seed} after event {finding.event} of {len(ex.events)}: "
          f"{finding.kind}: {finding.text}", flush=True)
    for kind, text, event in ex.app.findings[1:6]:
        print(f"explorer: and after event {event}: {kind}: {text}")
    with open(ex.app.log_path, encoding="utf-8", errors="replace") as f:
        lines = [line for line in f.read().splitlines() if not line.startswith("#explorer")]
    # The report itself: the sanitizer's frames, or the app's last words.
    start = next((i for i, line in enumerate(lines) if finding.text in line), max(0, len(lines) - 15))
    for line in lines[start:start + 40]:
        print("  app:", line)
    print("explorer: the events up to it:")
    shown = max(finding.event, 1)
    for number in range(max(1, shown - 11), shown + 1):
        if number <= len(ex.events):
            print(f"  {number:4d}", json.dumps(ex.events[number - 1], ensure_ascii=False))
    print(f"explorer: every event is in {ex.saved}; the app's output in {ex.app.log_path}")
    here = os.path.relpath(os.path.abspath(__file__), ROOT)
    print(f"explorer: replay with: tests/harness/with-session {here} --bin {args.bin} --replay {ex.saved}")
    if not ex.replaying:
        print(f"explorer: or run the seed again: tests/harness/with-session {here} --bin {args.bin} --seeds {seed} "
              f"--seconds {args.seconds}{' --every-tool' if args.every_tool else ''}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="the app's launcher (build/quorvel)")
    parser.add_argument("--seeds", default="1", help="comma-separated seeds, each a run of its own")
    parser.add_argument("--seconds", type=float, default=30, help="input time per seed")
    parser.add_argument("--total-seconds", type=float, default=0,
                        help="share this time among the seeds instead (make explore)")
    parser.add_argument("--every-tool", action="store_true",
                        help="visit every tool of the dock in each run and fail when one was never shown")
    parser.add_argument("--replay", help="perform the events of this file instead of random ones")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "explore"), help="findings and logs")
    parser.add_argument("--start-timeout", type=float, default=60)
    parser.add_argument("--stall-limit", type=float, default=STALL_LIMIT,
                        help="seconds of the interface thread's own time a ping may wait (default 2)")
    parser.add_argument("--ignore", action="append", default=[], choices=[k for k, _ in FINDINGS],
                        help="do not stop on this kind of finding (to explore past one already known)")
    parser.add_argument("--shrink", action="store_true",
                        help="after a finding, look for the shortest tail of its events that brings it again")
    parser.add_argument("--keep-going", action="store_true", help="run every seed even after a finding")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("explorer: no DISPLAY; run it inside tests/harness/with-session")
    for tool in ("xdotool", "xclip", "dbus-send", "xdpyinfo"):
        if not shutil.which(tool):
            sys.exit(f"explorer: {tool} is missing (scripts/bootstrap installs it)")
    args.bin = os.path.abspath(args.bin)
    os.makedirs(args.out, exist_ok=True)
    replayed = None
    if args.replay:
        with open(args.replay) as f:
            replayed = json.load(f)
    seeds = [replayed.get("seed", 0)] if replayed else [int(s) for s in args.seeds.split(",") if s.strip()]
    duration = args.seconds
    if args.total_seconds and not args.replay:
        duration = args.total_seconds / len(seeds)
    failed = []
    began = time.monotonic()
    for seed in seeds:
        t0 = time.monotonic()
        if replayed:
            finding, ex, worst = run_once(args, seed, args.out, events=replayed, name=f"replay-{seed}")
        else:
            finding, ex, worst = run_once(args, seed, args.out, duration)
        took = time.monotonic() - t0
        if finding:
            report(args, seed, finding, ex)
            shorter = shrink(args, seed, finding, ex) if args.shrink else None
            if shorter:
                log(f"seed {seed}: the same kind of finding from {len(shorter[1].events)} events:")
                report(args, seed, *shorter)
        if not finding:
            log(f"seed {seed}: {len(ex.events)} events in {took:.0f} s, no finding; "
                f"longest ping {worst * 1000:.0f} ms; tools shown: {len(ex.visited)}/{len(TOOLS)}")
            if args.every_tool and not args.replay:
                if ex.hidden - ex.visited:
                    log(f"seed {seed}: taken out of the dock by the run and not shown before: "
                        + ", ".join(t for t, _ in TOOLS if t in ex.hidden - ex.visited))
                missing = [t for t, _ in TOOLS if t not in ex.visited and t not in ex.hidden]
                if missing:
                    log(f"seed {seed}: never shown: {', '.join(missing)}")
                    failed.append(seed)
        else:
            failed.append(seed)
            if not args.keep_going:
                break
    log(f"{len(seeds)} seed(s) in {time.monotonic() - began:.0f} s; "
        + (f"failed: {','.join(map(str, failed))}" if failed else "no finding"))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
