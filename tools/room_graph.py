#!/usr/bin/env python3
"""The include graph between the rooms of the Qt glue (src/platform/qt/<room>/).

Prints one line per room: the rooms its files include ("app -> accessible bus").
With --check, also looks at the units (a .h with its .cpp) and exits with status
1, naming the cycle, when rooms or units include each other in a circle, a
two-way pair among them; the rooms are meant to lean one way.

Usage: tools/room_graph.py [--check] [SOURCE_DIR]   (SOURCE_DIR defaults to src/)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"platform/qt/([^/"]+)/([^/".]+)\.h"', re.M)


def graphs(glue):
    """The room graph and the unit graph: {node: set of nodes it includes}."""
    rooms, units = {}, {}
    for path in sorted(glue.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room, unit = path.parent.name, f"{path.parent.name}/{path.stem}"
        rooms.setdefault(room, set())
        units.setdefault(unit, set())
        for other_room, other_unit in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if other_room != room:
                rooms[room].add(other_room)
            if f"{other_room}/{other_unit}" != unit:
                units[unit].add(f"{other_room}/{other_unit}")
    return rooms, units


def cycle(graph):
    """A cycle of the graph as a list of nodes (first repeated last), or None."""
    state = {}  # 1 on the path being walked, 2 done

    def walk(node, path):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = walk(nxt, path + [nxt])
                if found:
                    return found
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = walk(node, [node])
            if found:
                return found
    return None


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    glue = pathlib.Path(args[0] if args else "src") / "platform" / "qt"
    if not glue.is_dir():
        print(f"room_graph: no directory {glue}", file=sys.stderr)
        return 2
    rooms, units = graphs(glue)
    for room in sorted(rooms):
        print(f"{room} -> {' '.join(sorted(rooms[room])) or '(none)'}")
    if not check:
        return 0
    status = 0
    for kind, graph in (("rooms", rooms), ("units", units)):
        found = cycle(graph)
        if found:
            print(f"room_graph: {kind} include each other: {' -> '.join(found)}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
