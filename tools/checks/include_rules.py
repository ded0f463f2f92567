#!/usr/bin/env python3
"""Checks the include edges between the source folders against the layering rules: the platform
layer includes nothing above it, components never include the host, and the host never includes
a component.

Usage: include_rules.py SOURCE_ROOT     checks the tree, lists every broken edge, exits 1 if any
       include_rules.py --self-test     checks that a tree with broken edges is caught
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# Folder of the including file -> folders it may not include from.
FORBIDDEN = {
    "platform": ["runtime", "host", "klavex", "quastel", "toolkit", "launcher"],
    "klavex": ["host"],
    "quastel": ["host"],
    "toolkit": ["host"],
    "host": ["klavex", "quastel"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def broken_edges(root):
    edges = []
    for top, forbidden in sorted(FORBIDDEN.items()):
        folder = os.path.join(root, top)
        for directory, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1).split("/")[0] in forbidden:
                            edges.append(f"{os.path.relpath(path, root)}:{number}: includes {match.group(1)}")
    return edges


def self_test():
    files = {
        "platform/a.cpp": '#include "runtime/x.h"\n#include "platform/b.h"\n',
        "klavex/c.h": '#include "host/api/host_api.h"\n#include "runtime/x.h"\n',
        "host/d.cpp": '  #  include "quastel/e.h"\n#include "runtime/x.h"\n',
        "runtime/f.cpp": '#include "host/g.h"\n',  # the runtime is not ruled here
    }
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as out:
                out.write(text)
        found = broken_edges(root)
    expected = [
        "host/d.cpp:1: includes quastel/e.h",
        "klavex/c.h:1: includes host/api/host_api.h",
        "platform/a.cpp:1: includes runtime/x.h",
    ]
    if found != expected:
        print("include rules self-test: expected", expected, "found", found)
        return 1
    return 0


def main(arguments):
    if arguments == ["--self-test"]:
        return self_test()
    if len(arguments) != 1:
        print(__doc__.strip())
        return 2
    edges = broken_edges(arguments[0])
    for edge in edges:
        print(edge)
    if edges:
        print(f"{len(edges)} include(s) break the layering rules of ARCHITECTURE.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
