#!/usr/bin/env python3
# Checks the shape of the source folders:
# - includes run one way, from the bottom up: the general helpers (toolkit/, then its
#   widget helpers in toolkit/gui/), the colouring rules and the tool runs, the editor
#   control (its widget-free text rules in editor/text/ first), the document (its
#   widget-free journal in document/journal/ first), the rooms of the main window's
#   features (tool_runs/, navigation/, help/, writing/: none on another), the windows, and the program's
#   entry on top; no two folders include each other, directly or round a loop;
# - the widget-free folders include no Qt header beyond Qt Core's;
# - only toolkit/working_directory.cpp changes the process's current directory.
# Usage: include_layers.py SOURCE_DIR [QTCORE_INCLUDE_DIR]
import re
import sys
from pathlib import Path

WINDOWS = {"main_window", "about_window", "colour_window", "paths_window"}
WIDGET_FREE = {"toolkit", "colouring", "tools", "editor/text", "document/journal"}
# What each folder may include besides itself.
ALLOWED = {
    "toolkit": set(),
    "toolkit/gui": {"toolkit"},
    "colouring": {"toolkit"},
    "tools": {"toolkit"},
    "editor/text": {"colouring", "toolkit"},
    "editor": {"editor/text", "colouring", "toolkit", "toolkit/gui"},
    "document/journal": {"toolkit"},
    "document": {"document/journal", "editor", "editor/text", "colouring", "toolkit", "toolkit/gui"},
}
BELOW_WINDOWS = set(ALLOWED)
# The rooms of the main window's features stand beside the windows: each on what is
# below, none on another room nor on a window; the windows stand on them.
ROOMS = {"tool_runs", "navigation", "help", "writing"}
for room in ROOMS:
    ALLOWED[room] = set(BELOW_WINDOWS)
for window in WINDOWS:
    ALLOWED[window] = WINDOWS | ROOMS | BELOW_WINDOWS
ALLOWED["app"] = WINDOWS | ROOMS | BELOW_WINDOWS

OURS = re.compile(r'^\s*#\s*include\s+"([^"]+)/[^"/]+"', re.MULTILINE)
SYSTEM = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
CHANGES_DIRECTORY = re.compile(r'\b(chdir|fchdir|setCurrentPath|QDir::setCurrent|current_path\s*\(\s*[^)\s])')
OWNER_OF_DIRECTORY = "toolkit/working_directory.cpp"


def sources(root, folder):
    return sorted(p for p in (root / folder).glob("*") if p.suffix in (".cpp", ".h"))


def qt_core_headers(include_dir):
    if not include_dir:
        return None
    core = Path(include_dir)
    if core.name != "QtCore":
        core = core / "QtCore"
    if not core.is_dir():
        sys.exit(f"no Qt Core headers in {include_dir}")
    return {p.name for p in core.iterdir()}


def main(root: Path, core_dir) -> int:
    faults = []
    edges = {}
    core_headers = qt_core_headers(core_dir)
    for folder in ALLOWED:
        for source in sources(root, folder):
            text = source.read_text(encoding="utf-8")
            relative = source.relative_to(root).as_posix()
            for target in OURS.findall(text):
                if target == folder or target not in ALLOWED:
                    continue
                edges.setdefault(folder, set()).add(target)
                if target not in ALLOWED[folder]:
                    faults.append(f"{relative} includes {target}/")
            if folder in WIDGET_FREE:
                for header in SYSTEM.findall(text):
                    name = header.split("/")[-1]
                    if header.startswith("Qsci/") or header.split("/")[0] in ("QtGui", "QtWidgets"):
                        faults.append(f"{relative} is in a widget-free folder but includes <{header}>")
                    elif name.startswith("Q") and core_headers is not None and name not in core_headers:
                        faults.append(f"{relative} is in a widget-free folder but includes <{header}>, not a Qt Core header")
            if relative != OWNER_OF_DIRECTORY and CHANGES_DIRECTORY.search(text):
                faults.append(f"{relative} changes the current directory; only {OWNER_OF_DIRECTORY} may")

    # Every folder with sources has its place in the layers.
    for source in sorted(root.glob("*/**/*.cpp")):
        folder = source.parent.relative_to(root).as_posix()
        if folder.split("/")[0] in ("tests", "bench", "build", "resources", "docs", "scripts") or folder.startswith("."):
            continue
        if folder not in ALLOWED:
            faults.append(f"{source.relative_to(root).as_posix()} is in {folder}/, which has no place in the layers")

    # A loop between folders: a path back to where it started.
    def loop_from(start):
        stack = [(start, [start])]
        seen = set()
        while stack:
            folder, path = stack.pop()
            for target in edges.get(folder, ()):
                if target == start:
                    return path + [start]
                if target not in seen:
                    seen.add(target)
                    stack.append((target, path + [target]))
        return None

    for folder in sorted(edges):
        loop = loop_from(folder)
        if loop:
            faults.append("include loop: " + " -> ".join(loop))
            break

    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    sys.exit(main(root, sys.argv[2] if len(sys.argv) > 2 else None))
