"""Shared by the application benchmarks: starts the application with its
frame marks on (QUORVEL_FRAME_MARKS, see Quorvel/Foundation/FrameMarks.h),
collects the marks it prints and reads the process's CPU time."""
import json
import os
import re
import subprocess
import threading
import time

MARK = re.compile(r"^quorvel-mark (\S+)(?: (\S+))? mono=([0-9.]+) cpu=([0-9.]+)$")
HERE = os.path.dirname(os.path.abspath(__file__))


class Mark:
    def __init__(self, what, detail, mono, cpu):
        self.what, self.detail, self.mono, self.cpu = what, detail, mono, cpu


def prepare(doc, default_runs):
    """The built binary and the number of runs from the command line
    (BUILD_DIR [RUNS]), with the first run marked done for the app."""
    import sys
    if len(sys.argv) < 2:
        raise SystemExit(doc)
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else default_runs
    binary = os.path.join(build, "quorvel")
    if not os.access(binary, os.X_OK):
        raise SystemExit(f"no {binary}")
    first_run_done()
    return binary, runs


def first_run_done():
    """The onboarding and this version's release notes count as seen."""
    config = os.environ.get("XDG_CONFIG_HOME")
    if not config:
        raise SystemExit("run inside tests/harness/with-session")
    version = ""
    with open(os.path.join(HERE, "..", "CMakeLists.txt")) as f:
        for line in f:
            m = re.match(r"^project\(Quorvel VERSION ([0-9.]+)", line)
            if m:
                version = m.group(1)
                break
    path = os.path.join(config, "Quorvel", "defaults.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = {}
    if os.path.exists(path) and os.path.getsize(path) > 0:
        with open(path) as f:
            data = json.load(f)
    data.setdefault("didOnboard", {"type": "bool", "value": True})
    data.setdefault("whatsNew.lastSeen", {"type": "string", "value": version})
    with open(path, "w") as f:
        json.dump(data, f)


class App:
    def __init__(self, binary, env=None):
        environment = dict(os.environ)
        environment["QUORVEL_FRAME_MARKS"] = "1"
        environment.update(env or {})
        self.marks = []
        self.lines = []
        self.cond = threading.Condition()
        self.started = time.monotonic()
        self.proc = subprocess.Popen([binary], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=environment, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            line = line.rstrip("\n")
            m = MARK.match(line)
            with self.cond:
                if m:
                    self.marks.append(Mark(m.group(1), m.group(2), float(m.group(3)), float(m.group(4))))
                else:
                    self.lines.append(line)
                self.cond.notify_all()

    def wait_for(self, what, detail=None, after=0, timeout=10):
        """The first mark `what` (with `detail`, when given) among the marks
        from index `after` on, or None when none came within `timeout`."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for m in self.marks[after:]:
                    if m.what == what and (detail is None or m.detail == detail):
                        return m
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    return None
                self.cond.wait(left)

    def mark_count(self):
        with self.cond:
            return len(self.marks)

    def cpu_seconds(self, main_only=False):
        """CPU time of the process's threads, to the nanosecond: the sum of
        each live thread's run time (/proc/PID/task/*/schedstat). The
        process's user + system time in /proc/PID/stat counts in 10 ms
        steps, as large as the differences a switch's figures must show. A
        thread that ended takes its time with it: the application's threads
        live as long as it does. With `main_only`, the interface thread's
        alone."""
        total = 0
        task = f"/proc/{self.proc.pid}/task"
        for tid in [str(self.proc.pid)] if main_only else os.listdir(task):
            try:
                with open(f"{task}/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                continue
        return total / 1e9

    def log(self):
        with self.cond:
            return "\n".join(self.lines[-40:])

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
