#!/usr/bin/env python3
"""Puts a section ("## Heading" and what follows up to the next "## " heading) into a Markdown
file: in place of the section with the same heading, else in front of the first of the given
later headings that the file holds, else at its end.

    put_section.py FILE SECTION-FILE [LATER-HEADING ...]
"""
import os
import sys


def main(path, section_path, later):
    section = open(section_path).read().rstrip("\n") + "\n"
    heading = section.split("\n", 1)[0]
    text = open(path).read() if os.path.exists(path) else "# Benchmark results\n"
    start = text.find(heading + "\n")
    if start >= 0:
        end = text.find("\n## ", start + 1)
        text = text[:start] + section + ("\n" + text[end + 1:] if end >= 0 else "")
    else:
        for h in later:
            at = text.find("\n" + h)
            if at >= 0:
                text = text[:at + 1] + section + "\n" + text[at + 1:]
                break
        else:
            text = text.rstrip("\n") + "\n\n" + section
    open(path, "w").write(text)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
