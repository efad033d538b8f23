#!/usr/bin/env python3
"""Fails when files of one folder include each other in a loop, a header and the .cpp of its name
counting as one unit. Inside a folder the units stand one above the other as the floors do: the
.cpp that bodies part of a class too large for one file is named after the class's header and
stands above it, a plain record's header stands below the class that holds the record, and a
command stands below the window that offers it. A loop means some unit stands both above and below
another, and a change to either reaches the other the wrong way. The floors whose folders hold
many rooms, ui/ and database/, keep it; the loops of the other folders are listed, to be broken
when their files are worked on.
"""
import pathlib
import re
import sys
from collections import defaultdict

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["platform", "protocol", "common", "telegramtexts", "database", "buscommunication",
           "kivelements", "ui"]
KEPT = ("ui", "database")
INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def unit_of(path):
    return path.with_suffix("")


def folder_graphs():
    graphs = defaultdict(lambda: defaultdict(set))
    for folder in FOLDERS:
        for path in (ROOT / folder).rglob("*"):
            if path.suffix not in (".h", ".cpp"):
                continue
            source = unit_of(path.relative_to(ROOT))
            for target in INCLUDE.findall(path.read_text(errors="replace")):
                included = pathlib.Path(target)
                if included.parent == source.parent and unit_of(included) != source:
                    graphs[source.parent][source].add(unit_of(included))
    return graphs


def loops(graph):
    """The strongly connected sets of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found, counter = {}, {}, set(), [], [], [0]
    for start in list(graph):
        if start in index:
            continue
        work = [(start, iter(graph.get(start, ())))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter[0]
                    counter[0] += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(graph.get(successor, ()))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(sorted(members))
    return found


def main():
    failed = False
    for folder, graph in sorted(folder_graphs().items()):
        kept = folder.parts[0] in KEPT
        for members in loops(graph):
            names = ", ".join(member.name for member in members)
            print(f"{folder}/: {names} include each other in a loop (a header and its .cpp as one)"
                  + ("" if kept else "; noted, not yet kept"))
            failed = failed or kept
    if failed:
        return 1
    print("folder loops: no files of one folder of ui/ or database/ include each other in a loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
