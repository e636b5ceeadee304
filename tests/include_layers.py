#!/usr/bin/env python3
# Checks that includes between the source folders run one way: the general helpers
# at the bottom, then the colouring rules and the tool runs, the editor control, the
# windows, and the program's entry on top; and that no two folders include each other,
# directly or round a loop.
import re
import sys
from pathlib import Path

WINDOWS = {"main_window", "about_window", "colour_window", "paths_window"}
# What each folder may include besides itself.
ALLOWED = {
    "toolkit": set(),
    "colouring": set(),
    "tools": {"toolkit"},
    "editor": {"colouring", "toolkit"},
    "app": WINDOWS | {"editor", "colouring", "tools", "toolkit"},
}
for window in WINDOWS:
    ALLOWED[window] = WINDOWS | {"editor", "colouring", "tools", "toolkit"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def main(root: Path) -> int:
    faults = []
    edges = {}
    for folder in ALLOWED:
        for source in sorted((root / folder).glob("*.[ch]*")):
            for target in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if target == folder or target not in ALLOWED:
                    continue
                edges.setdefault(folder, set()).add(target)
                if target not in ALLOWED[folder]:
                    faults.append(f"{source.relative_to(root)} includes {target}/")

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

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)))
