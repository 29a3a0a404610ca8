#!/usr/bin/env python3
"""The program's folders and the includes between them.

An include of a header of folder a in a file of folder b of RZ608/ is an arrow b -> a,
whatever form the include takes: "a/X.h" or <a/X.h> (every folder has RZ608/ on its
include path), "../a/X.h" beside the file, "RZ608/a/X.h" or "../RZ608/a/X.h" from
another include folder. The folders and the folders each may include are the
rz608_layer() lines of RZ608/Layers.cmake, the same lines RZ608/CMakeLists.txt makes one
library of each from.

  check_layers.py [--root DIR]            every include against the table; exit 1 on a breach
  check_layers.py --graph [--root DIR]    the arrows with their include counts and the cycles
"""
import argparse
import posixpath
import re
import sys
from collections import defaultdict
from pathlib import Path, PurePosixPath

# Blanks, comments and line splices may stand between the parts of a directive, "%:" is
# "#", and #include_next and #import include as #include does; a name that is neither
# quoted nor in angle brackets is a macro's, which this check cannot follow.
_GAP = r"(?:[ \t\f\v]|\\\r?\n|/\*.*?\*/)*"
INCLUDE = re.compile(rf'^{_GAP}(?:#|%:){_GAP}(?:include_next|include|import)\b{_GAP}'
                     r'(?:"([^"\n]*)"|<([^>\n]*)>|([^\n]*))', re.MULTILINE | re.DOTALL)
LAYER = re.compile(r'^\s*rz608_layer\(\s*(\w+)((?:\s+[^)]*)?)\)', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".cpp"}


def read_layers(table):
    """The folders in table order and, for each, the folders its USES names."""
    layers = {}
    for name, rest in LAYER.findall(table.read_text()):
        words = rest.split()
        uses, keyword = [], None
        for word in words:
            if word.isupper():
                keyword = word
            elif keyword == "USES":
                uses.append(word)
        layers[name] = uses
    return layers


def folder_of(program, folders, path):
    """The folder of RZ608/ that holds the file at path (a path without "." or ".."), or None."""
    parts = PurePosixPath(path).parts
    inside = parts[len(program.parts):]
    if parts[:len(program.parts)] == program.parts and len(inside) > 1 and inside[0] in folders:
        return inside[0]
    return None


def reached_folders(program, folders, path, name, quoted):
    """The folders of RZ608/ an include of name in the file at path may reach.

    A quoted name is looked up beside the file first, and when the file is there the
    compiler looks no further. Any other name is read from each folder an include path may
    hold: RZ608/ itself, the tree's root, any folder further down, which climbs back with
    "../" (so the name is also read without its leading "../"), and the file's own folder,
    where a name in angle brackets lands once a build puts that folder on the path.
    """
    beside = posixpath.normpath(posixpath.join(str(path.parent), name))
    if quoted and Path(beside).is_file():
        return {folder_of(program, folders, beside)} - {None}
    climbed = posixpath.normpath(name).split("/")
    while climbed and climbed[0] == "..":
        climbed.pop(0)
    reached = {folder_of(program, folders, beside)}
    for base in (program, program.parent):
        for read in (name, "/".join(climbed)):
            reached.add(folder_of(program, folders, posixpath.normpath(posixpath.join(str(base), read))))
    return reached - {None}


def folder_includes(program, unreadable=None):
    """(folder, file, line, target folder) for each include of another folder's header.

    An include through a macro is added to unreadable, a list, as (file, line).
    """
    folders = {p.name for p in program.iterdir() if p.is_dir()}
    for path in sorted(program.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or path.parent == program:
            continue
        folder = path.relative_to(program).parts[0]
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            quoted, angled, _ = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            if quoted is None and angled is None:
                if unreadable is not None:
                    unreadable.append((path, line))
                continue
            name = quoted if quoted is not None else angled
            for target in sorted(reached_folders(program, folders, path, name, quoted is not None)):
                if target != folder:
                    yield folder, path, line, target


def arrows(program):
    counts = defaultdict(int)
    for folder, _, _, target in folder_includes(program):
        counts[(folder, target)] += 1
    return counts


def cycles(counts):
    """Strongly connected components of more than one folder (Tarjan)."""
    graph = defaultdict(set)
    for a, b in counts:
        graph[a].add(b)
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph[node]:
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(list(graph)):
        if node not in index:
            visit(node)
    return found


def levels(layers):
    """Each folder's layer: one above the highest folder it uses, 0 for none."""
    level = {}
    for name, uses in layers.items():
        level[name] = 1 + max((level.get(u, 0) for u in uses), default=-1)
    return level


def print_graph(program):
    table = program / "Layers.cmake"
    if table.exists():
        level = levels(read_layers(table))
        for n in sorted(set(level.values())):
            print(f"layer {n}: {' '.join(f for f in level if level[f] == n)}")
    counts = arrows(program)
    for (a, b), n in sorted(counts.items()):
        print(f"{a} -> {b}: {n}")
    print(f"{len(counts)} arrows, {sum(counts.values())} includes")
    found = cycles(counts)
    if not found:
        print("no cycle")
    for component in found:
        inside = sum(n for (a, b), n in counts.items() if a in component and b in component)
        print(f"cycle of {len(component)} folders ({inside} includes): {' '.join(component)}")
    return 0


def table_faults(layers, folders):
    """A folder without a line, a line without a folder, a use of a later line."""
    faults = [f"{f}/ has no rz608_layer line" for f in sorted(folders - layers.keys())]
    faults += [f"rz608_layer({f}) names no folder" for f in layers if f not in folders]
    seen = set()
    for name, uses in layers.items():
        faults += [f"{name} uses {u}, which is not a line above it" for u in uses if u not in seen]
        seen.add(name)
    return faults


RULE_SOME = re.compile(r"It includes its own headers and those of (.*?) \(RZ608/Layers\.cmake\)")
RULE_NONE = "It includes only its own headers of RZ608/ (RZ608/Layers.cmake)"


def comment_faults(program, layers):
    """Each folder's opening comment, the header starting "// folder/:", states its line."""
    faults = []
    for folder, uses in layers.items():
        openings = [p for p in sorted((program / folder).glob("*.h"))
                    if p.read_text(encoding="utf-8", errors="replace").startswith(f"// {folder}/:")]
        if len(openings) != 1:
            faults.append(f"{folder}/ needs one header opening with \"// {folder}/:\", has {len(openings)}")
            continue
        lines = openings[0].read_text(encoding="utf-8", errors="replace").split("\n")
        opening = " ".join(line[2:].strip() for line in lines[:lines.index("")] if line.startswith("//"))
        match = RULE_SOME.search(opening)
        stated = re.findall(r"(\w+)/", match.group(1)) if match else []
        if (match is None and RULE_NONE not in opening) or stated != uses:
            faults.append(f"{openings[0].relative_to(program.parent)}: the opening comment does not state "
                          f"the rule of Layers.cmake ({' '.join(uses) or 'no folder'})")
    return faults


def check(program, table):
    layers = read_layers(table)
    folders = {p.name for p in program.iterdir() if p.is_dir()}
    faults = table_faults(layers, folders) + comment_faults(program, layers)
    unreadable = []
    for folder, path, line, target in folder_includes(program, unreadable):
        if target not in layers.get(folder, []):
            faults.append(f"{path.relative_to(program.parent)}:{line}: {folder}/ includes {target}/, "
                          f"which {table.name} does not let it use")
    faults += [f"{path.relative_to(program.parent)}:{line}: an include through a macro, which this check "
               f"cannot follow; name the header" for path, line in unreadable]
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"{len(folders)} folders keep their layers")
    return 1 if faults else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--graph", action="store_true")
    args = parser.parse_args()
    program = args.root.resolve() / "RZ608"
    if args.graph:
        return print_graph(program)
    return check(program, program / "Layers.cmake")


if __name__ == "__main__":
    sys.exit(main())
