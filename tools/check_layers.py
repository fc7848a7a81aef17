#!/usr/bin/env python3
"""Fails when a folder under src/ includes a higher one, or modules include
each other in a circle.

Each folder of src/ is one layer (FOLDERS below, lowest first), and a module
(a .cpp with its .hpp: src/fight/game.cpp and src/fight/game.hpp are the module
fight/game) takes its layer from its folder. A module includes another when
either of its files has an #include "dir/name.hpp" of the other's header; it
may include modules of its own folder or of lower ones. A module in a folder
that is not listed is a fault: a new folder is a new layer, and gets its place
here.

Usage: check_layers.py [source root]; prints the include graph by layer with -v.
"""

import os
import re
import sys

# Lowest first: (folder, what the layer is).
FOLDERS = [
    ("base", "millisecond timers, small utilities, UTF-8"),
    ("net", "the socket, the message text, the room list, the messages; it knows no screen"),
    ("core", "the application record and the state machine's switching"),
    ("media", "the window and renderer, textures, fonts and images, sounds; keys, gamepads and the settings file"),
    ("fight", "the boxers, the computer opponent, the fight screen and its LAN roles"),
    ("screens", "the menus, the end screen, the LAN lobby"),
    ("app", "start-up, the command line, the table of screens, the main loop"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.hpp"', re.MULTILINE)


def modules_of(root):
    modules = {}
    for directory, _, files in os.walk(root):
        for name in files:
            stem, extension = os.path.splitext(name)
            if extension not in (".cpp", ".hpp"):
                continue
            path = os.path.join(directory, name)
            module = os.path.relpath(os.path.join(directory, stem), root).replace(os.sep, "/")
            modules.setdefault(module, []).append(path)
    return modules


def includes_of(modules):
    graph = {}
    for module, paths in modules.items():
        targets = set()
        for path in paths:
            with open(path, encoding="utf-8") as source:
                for target in INCLUDE.findall(source.read()):
                    if target != module and target in modules:
                        targets.add(target)
        graph[module] = targets
    return graph


def layer_of(module):
    folder = module.split("/")[0] if "/" in module else None
    for index, (name, _) in enumerate(FOLDERS):
        if name == folder:
            return index
    return None


def circles(graph):
    """Every strongly connected group of more than one module (Tarjan)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = [0]

    def visit(module):
        index[module] = low[module] = counter[0]
        counter[0] += 1
        stack.append(module)
        on_stack.add(module)
        for target in sorted(graph[module]):
            if target not in index:
                visit(target)
                low[module] = min(low[module], low[target])
            elif target in on_stack:
                low[module] = min(low[module], index[target])
        if low[module] == index[module]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == module:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for module in sorted(graph):
        if module not in index:
            visit(module)
    return found


def main():
    arguments = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    modules = modules_of(root)
    graph = includes_of(modules)
    problems = []

    for module in sorted(modules):
        if layer_of(module) is None:
            problems.append(f"{module}: in a folder that is no layer; give its folder a place in tools/check_layers.py")

    for module in sorted(graph):
        own = layer_of(module)
        for target in sorted(graph[module]):
            theirs = layer_of(target)
            if own is not None and theirs is not None and theirs > own:
                problems.append(f"{module} includes {target}, of a higher folder "
                                f"({FOLDERS[theirs][0]} above {FOLDERS[own][0]})")
    for group in circles(graph):
        problems.append("include circle: " + " -> ".join(group))

    if verbose:
        for index, (name, title) in enumerate(FOLDERS):
            print(f"{name}: {title}")
            for module in sorted(m for m in modules if layer_of(m) == index):
                print(f"  {module} -> {', '.join(sorted(graph[module])) or '-'}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
