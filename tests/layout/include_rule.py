#!/usr/bin/env python3
"""Fails when an include in Quorvel/ or QuorvelKit/ points the wrong way.

App -> Features -> Tools -> Shell -> Settings -> Design, Platform -> Foundation -> QuorvelKit:
a folder includes what stands to its right, never to its left; a tool never
includes another tool; Platform backends (X11/, Freedesktop/) include only
Platform's own interfaces, Foundation and the logic library, and only App/
and Platform/ itself (its factories) name a backend. Inside QuorvelKit:
tool areas -> Agents, Notch, Home -> Catalogue -> IO -> Base, tool areas
never include each other.
"""
import os
import re
import sys

APP_LAYERS = {"Foundation": 1, "Platform": 2, "Design": 2, "Settings": 3, "Shell": 4, "Tools": 5, "Features": 6, "App": 7}
DESIGN_ORDER = {"Tokens": 0, "Motion": 1, "Widgets": 2}
BACKENDS = {"X11", "Freedesktop"}
KIT_LEVELS = {"Base": 0, "IO": 1, "Catalogue": 2, "Notch": 3, "Home": 3, "Agents": 3}
KIT_TOOL_LEVEL = 4
# The assistant's language layer stands above the tool areas: it reads the
# unit catalogue of the converter (and, later, the skills' sums of others).
KIT_LEVELS["Voice"] = KIT_TOOL_LEVEL + 1

INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:Quorvel|QuorvelKit)/[^"]+)"', re.M)


def place(path):
    """(module, parts of the folder path) of a file or include path."""
    parts = path.split("/")
    return parts[0], parts[1:-1]


def kit_level(folder):
    return KIT_LEVELS.get(folder, KIT_TOOL_LEVEL)


def violation(source, target):
    smod, sdirs = place(source)
    tmod, tdirs = place(target)
    if not tdirs:
        return "includes a file outside the layered folders"
    if smod == "QuorvelKit":
        if tmod != "QuorvelKit":
            return "the logic library includes the application"
        s, t = sdirs[0], tdirs[0]
        if s == t:
            return None
        if kit_level(t) >= kit_level(s):
            return f"QuorvelKit/{s} may not include QuorvelKit/{t}"
        return None
    # The application.
    if tmod == "QuorvelKit":
        return None
    s, t = sdirs[0], tdirs[0]
    if s not in APP_LAYERS or t not in APP_LAYERS:
        return f"unknown layer {s if s not in APP_LAYERS else t}"
    # Platform backends are reached only from App/ and Platform/'s factories.
    if t == "Platform" and len(tdirs) > 1 and tdirs[1] in BACKENDS:
        if s not in ("App", "Platform"):
            return f"only App/ and Platform/ name a platform backend (Platform/{tdirs[1]})"
    if s == "Platform" and len(sdirs) > 1 and sdirs[1] in BACKENDS:
        if t == "Platform" and (len(tdirs) == 1 or tdirs[1] == sdirs[1]):
            return None
        if t == "Foundation":
            return None
        return f"a platform backend includes only Platform interfaces, Foundation and QuorvelKit, not {t}/"
    if s == t:
        if s == "Tools" and sdirs[1] != tdirs[1]:
            return f"the {sdirs[1]} tool includes the {tdirs[1]} tool"
        if s == "Design" and DESIGN_ORDER[tdirs[1]] > DESIGN_ORDER[sdirs[1]]:
            return f"Design/{sdirs[1]} may not include Design/{tdirs[1]}"
        if s == "Shell" and len(sdirs) > 1 and sdirs[1] == "ToolApi" and not (len(tdirs) > 1 and tdirs[1] == "ToolApi"):
            return "the tool plug-in record may not include the rest of the shell"
        return None
    if APP_LAYERS[t] >= APP_LAYERS[s]:
        return f"{s}/ may not include {t}/"
    return None


def check(root):
    problems = []
    for module in ("Quorvel", "QuorvelKit"):
        for folder, _, files in os.walk(os.path.join(root, module)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                source = os.path.relpath(path, root)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    why = violation(source, match.group(1))
                    if why:
                        line = text.count("\n", 0, match.start()) + 1
                        problems.append(f"{source}:{line}: includes {match.group(1)}: {why}")
    return problems


if __name__ == "__main__":
    problems = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for p in problems:
        print(p)
    print(f"{len(problems)} forbidden includes" if problems else "include rule holds")
    sys.exit(1 if problems else 0)
