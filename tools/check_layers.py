#!/usr/bin/env python3
"""Checks that every source folder includes only the folders ARCHITECTURE.md allows it.

With --circle it prints instead the include circles among the Application files (see circles()).
"""
import os
import re
import sys

SECONDARY = ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc", "secondary/SIniFile",
             "secondary/OFileSystem", "secondary/XFileSystem", "secondary/AbstractContainer",
             "secondary/HtmlParser", "secondary/Technical", "secondary/TempHistory",
             "secondary/BaseHtmlHelp"]
OS = ["platform/os"]
MODEL = ["platform/os", "platform/ui", "platform/web"]
APP = "primary/Application"
# What every folder of the application builds on.
APP_BASE = SECONDARY + MODEL + ["primary/DBScriv"]
LANGUAGES = APP + "/Languages"
DIALOGS = APP + "/Dialogs"
BOOKS = APP + "/Books"
MAIN_WINDOW = APP + "/MainWindow"
CONTENT_WINDOW = APP + "/ContentWindow"

ALLOWED = {
    "platform/os": [],
    "platform/ui": OS,
    "platform/web": ["platform/ui"] + OS,
    "platform/testing": MODEL,
    "platform/wx": MODEL,
    "secondary/XFunc": OS,
    "secondary/StringXP": ["secondary/XFunc"] + OS,
    "secondary/VectorXP": ["secondary/StringXP", "secondary/XFunc"] + OS,
    "secondary/SIniFile": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc"] + OS,
    "secondary/OFileSystem": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc"] + OS,
    "secondary/XFileSystem": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc",
                              "secondary/OFileSystem"] + OS,
    "secondary/AbstractContainer": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc",
                                    "secondary/OFileSystem", "secondary/XFileSystem"] + OS,
    "secondary/HtmlParser": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc",
                             "secondary/SIniFile", "secondary/OFileSystem"] + OS,
    "secondary/Technical": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc",
                            "secondary/SIniFile", "secondary/OFileSystem"] + OS,
    "secondary/TempHistory": ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc"] + OS,
    "secondary/BaseHtmlHelp": [s for s in SECONDARY if s != "secondary/BaseHtmlHelp"] + MODEL,
    "primary/DBScriv": SECONDARY + OS,
    # Only the program entry may name the native backend; the rest of the window code is
    # written against the model. The program entry on top of the application folder may
    # include every folder of it; the folders below include only the ones named here.
    APP: APP_BASE + [LANGUAGES, DIALOGS, BOOKS, MAIN_WINDOW, CONTENT_WINDOW],
    LANGUAGES: SECONDARY + OS,
    # Dialogs drive the windows they were opened from through the window globals; they never
    # include the books folder or the program entry.
    DIALOGS: APP_BASE + [LANGUAGES, MAIN_WINDOW, CONTENT_WINDOW],
    BOOKS: APP_BASE + [LANGUAGES, DIALOGS, MAIN_WINDOW, CONTENT_WINDOW],
    MAIN_WINDOW: APP_BASE + [LANGUAGES, DIALOGS, BOOKS, CONTENT_WINDOW],
    CONTENT_WINDOW: APP_BASE + [LANGUAGES, DIALOGS, BOOKS, MAIN_WINDOW],
    "help_viewer": SECONDARY + MODEL,
}
ENTRY_FILES = {"primary/Application/Scrivalon.cpp", "help_viewer/Lanternview.cpp"}
# Files held to less than their folder: the dialog frame, the helpers every dialog shares, the
# About box and the category dialogs include no window (what they need is passed in), so that
# a dialog's frame never pulls a window in.
WINDOW_FREE = {f"{DIALOGS}/{unit}.{ext}" for ext in ("h", "cpp")
               for unit in ("FormDialog", "DialogSupport", "FormAbout", "FormCategoryDialog",
                            "FormNewCategory", "FormChangeCategory")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The most specific folder of ALLOWED that holds path (a file or a folder), or None."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def source_files(root, folder):
    """The .h and .cpp files under folder, relative to root."""
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def main(root):
    faults = []
    for folder, allowed in ALLOWED.items():
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for rel in source_files(root, folder):
            if folder_of(rel) != folder:
                continue  # checked with its own sub-folder
            for inc in includes(root, rel):
                if len(inc.split("/")) < 3:
                    continue  # a header beside the file
                target = folder_of(inc) or "/".join(inc.split("/")[:2])
                if rel in WINDOW_FREE and target in (MAIN_WINDOW, CONTENT_WINDOW):
                    faults.append(f"{rel}: includes {inc}")
                    continue
                if target == folder or target in allowed:
                    continue
                if rel in ENTRY_FILES and target == "platform/wx":
                    continue
                faults.append(f"{rel}: includes {inc}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


def unit_of(rel, headers):
    """A unit is a header with the .cpp files that define it: X.cpp beside X.h, and a .cpp
    without a header of its own belongs to the header beside it whose name begins its name
    (FormScrivalonBooks.cpp to FormScrivalon.h)."""
    stem = rel.rsplit(".", 1)[0]
    if stem + ".h" in headers:
        return stem
    folder, name = stem.rsplit("/", 1)
    owners = [h[:-2] for h in headers
              if h.rsplit("/", 1)[0] == folder and name.startswith(h[:-2].rsplit("/", 1)[1])]
    return max(owners, key=len) if owners else stem


def strong_components(nodes, edges):
    """The strongly connected components of more than one node (Tarjan, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, rest = work[-1]
            step = next(rest, None)
            if step is not None:
                if step not in index:
                    index[step] = low[step] = len(index)
                    stack.append(step)
                    on_stack.add(step)
                    work.append((step, iter(sorted(edges.get(step, ())))))
                elif step in on_stack:
                    low[node] = min(low[node], index[step])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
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
    return found


def circles(root):
    """Prints the include circles among the Application files, two ways: files (a file leads
    to the headers it includes, a header to the .cpp of its own name; a header and its .cpp
    alone make no circle), and units (a header with all its .cpp files, FormScrivalon*.cpp with
    FormScrivalon.h, leads to the headers any of its files include)."""
    files = list(source_files(root, APP))
    headers = {f for f in files if f.endswith(".h")}
    inc = {f: [i for i in includes(root, f) if i in headers] for f in files}
    file_edges = {f: set(inc[f]) for f in files}
    for h in headers:
        if h[:-2] + ".cpp" in inc:
            file_edges[h].add(h[:-2] + ".cpp")
    unit_edges = {}
    for f in files:
        unit = unit_of(f, headers)
        unit_edges.setdefault(unit, set()).update(i[:-2] for i in inc[f] if i[:-2] != unit)
    by_files = [c for c in strong_components(files, file_edges)
                if len({f.rsplit(".", 1)[0] for f in c}) > 1]
    by_units = strong_components(sorted(h[:-2] for h in headers), unit_edges)
    short = lambda name: name[len(APP) + 1:]
    print(f"files: {len(by_files)} circle(s)")
    for c in by_files:
        print(f"  {len(c)} files: " + ", ".join(short(n) for n in c))
    print(f"units: {len(by_units)} circle(s)")
    for c in by_units:
        count = sum(1 for f in files if unit_of(f, headers) in c)
        print(f"  {len(c)} units ({count} files): " + ", ".join(short(n) for n in c))
    return 0


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--circle"]
    run = circles if "--circle" in sys.argv[1:] else main
    sys.exit(run(args[0] if args else "."))
