#!/usr/bin/env python3
"""Checks that every source folder includes only the folders ARCHITECTURE.md allows it."""
import os
import re
import sys

SECONDARY = ["secondary/StringXP", "secondary/VectorXP", "secondary/XFunc", "secondary/SIniFile",
             "secondary/OFileSystem", "secondary/XFileSystem", "secondary/AbstractContainer",
             "secondary/HtmlParser", "secondary/Technical", "secondary/TempHistory",
             "secondary/BaseHtmlHelp"]
OS = ["platform/os"]
MODEL = ["platform/os", "platform/ui", "platform/web"]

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
    # written against the model.
    "primary/Application": SECONDARY + MODEL + ["primary/DBScriv"],
    "help_viewer": SECONDARY + MODEL,
}
ENTRY_FILES = {"primary/Application/Scrivalon.cpp", "help_viewer/Lanternview.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main(root):
    faults = []
    for folder, allowed in ALLOWED.items():
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, _, files in os.walk(base):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for inc in INCLUDE.findall(text):
                    parts = inc.split("/")
                    if len(parts) < 3:
                        continue  # a header beside the file
                    target = "/".join(parts[:2])
                    if target == folder or target in allowed:
                        continue
                    if rel in ENTRY_FILES and target == "platform/wx":
                        continue
                    faults.append(f"{rel}: includes {inc}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
