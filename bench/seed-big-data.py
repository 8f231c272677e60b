#!/usr/bin/env python3
"""Fills the application's data folder with the largest stores it takes in,
for measuring tool switches at every accepted size:

- clipboard: a history of 200 texts, each as long as the entry cap lets a
  text be (256 KiB as stored, the text written twice: about 130,000
  characters of prose);
- note: a Quick Note of NOTE_MB megabytes (10 by default) in lines of some
  sixty characters;
- shelf: SHELF_ITEMS item folders (none by default), named as the store
  names them.

Run inside a private session (tests/harness/with-session), before the
application starts:

  tests/harness/with-session sh -c 'bench/seed-big-data.py && bench/tool-switch.py build 3'

Usage: seed-big-data.py [NOTE_MB [SHELF_ITEMS]]
"""
import json
import os
import sys
import time
import uuid

ENTRY_CAP = 256 * 1024
WORDS = ["the ", "notch ", "keeps ", "what ", "you ", "copied ", "today, ", "and "]
# Seconds between 1970 and the reference date the history stores times from (2001-01-01).
REFERENCE = 978307200


def prose(length, seed):
    out = []
    size = 0
    i = seed
    while size < length:
        word = WORDS[i % len(WORDS)]
        out.append(word)
        size += len(word)
        i += 1
    return "".join(out)[:length]


def clipboard(folder):
    now = time.time()
    length = (ENTRY_CAP - 512) // 2
    entries = []
    for i in range(200):
        text = prose(length, i)
        entries.append({
            "id": str(uuid.UUID(int=i + 1)).upper(),
            "kind": "text",
            "text": text,
            "date": now - REFERENCE - i * 60,
            "app": "Editor",
            "signature": "text:" + text,
        })
    path = os.path.join(folder, "clipboard.json")
    with open(path, "w") as f:
        json.dump(entries, f, separators=(",", ":"))
    os.chmod(path, 0o600)


def note(folder, megabytes):
    words = ["the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "call", "Sam", "about",
             "the", "trip", "on", "Friday", "oat", "milk", "lemons", "and", "notes"]
    lines = []
    size = 0
    i = 0
    target = megabytes * 1000 * 1000
    while size < target:
        line = []
        width = 0
        while width <= 60:
            w = words[i % len(words)]
            i += 1
            line.append(w)
            width += len(w) + 1
        text = " ".join(line)
        lines.append(text)
        size += len(text) + 1
    path = os.path.join(folder, "note.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines))
    os.chmod(path, 0o600)


def shelf(folder, items):
    root = os.path.join(folder, "Shelf")
    os.makedirs(root, exist_ok=True)
    names = ["Quarterly report %d.pdf", "notes %d.txt", "Screenshot %d.png", "invoice-%d.pdf", "photo %d.jpg"]
    for i in range(items):
        item = os.path.join(root, str(uuid.UUID(int=(i + 1) << 64)).upper())
        os.makedirs(item, exist_ok=True)
        open(os.path.join(item, names[i % len(names)] % i), "w").close()


def main():
    data = os.environ.get("XDG_DATA_HOME")
    if not data:
        raise SystemExit("run inside tests/harness/with-session")
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    items = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    folder = os.path.join(data, "Quorvel")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    clipboard(folder)
    note(folder, megabytes)
    if items:
        shelf(folder, items)


if __name__ == "__main__":
    main()
