#!/usr/bin/python3
"""Builds the help files shipped in help/ from the topic texts in
topics_english.py and topics_russian.py.

Each topic n is written between its markers
    <!--%Index<n>&<width>,<height>%-->  ...  <!--%/Index<n>%-->
and topics are numbered 0, 1, 2, ... without gaps. A link to topic n is an
address whose last four characters are n in four digits ("topic0007"):
the help window reads the topic number from there.

Run from the repository root:  python3 tools/help/make_help.py
The files are committed; the build only copies them.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "shipped", "help")
sys.path.insert(0, HERE)

WIDTH, HEIGHT = 750, 600

STYLE = """<style type="text/css">
body { margin: 10px 18px 24px 18px; background: #ffffff; color: #1e1e1e;
       font-family: "DejaVu Sans", Verdana, Tahoma, Arial, sans-serif; font-size: 10pt; line-height: 145%; }
h1 { font-size: 15pt; color: #233b6e; border-bottom: 2px solid #884233; padding-bottom: 4px; margin: 6px 0 12px 0; }
h2 { font-size: 11pt; color: #233b6e; margin: 16px 0 6px 0; }
a { color: #1f4fa0; }
a:hover { color: #b5281c; }
table.keys { border-collapse: collapse; margin: 6px 0; }
table.keys td { border: 1px solid #c9d1e0; padding: 3px 8px; vertical-align: top; }
table.keys td.k { white-space: nowrap; font-weight: bold; background: #f2f5fa; }
p.note { background: #fff8dc; border-left: 4px solid #e0b040; padding: 6px 10px; }
p.nav { margin-top: 22px; padding-top: 6px; border-top: 1px solid #d0d6e2; font-size: 9pt; }
ul.contents { list-style: none; padding-left: 0; }
ul.contents li { margin: 2px 0; }
ul.contents li.group { font-weight: bold; color: #233b6e; margin-top: 10px; }
code { font-family: "DejaVu Sans Mono", "Courier New", monospace; font-size: 9pt; background: #f3f3f3; padding: 0 2px; }
img { vertical-align: middle; }
</style>"""

LINK = re.compile(r"\[\[(\d+)(?:\|([^\]]*))?\]\]")


def build(module_name, out_name):
    mod = __import__(module_name)
    topics = mod.TOPICS
    titles = {n: t for n, t, _ in topics}
    numbers = [n for n, _, _ in topics]
    if numbers != list(range(len(numbers))):
        raise SystemExit("%s: topics must be numbered 0, 1, 2, ... without gaps" % module_name)

    def link(m):
        n = int(m.group(1))
        if n not in titles:
            raise SystemExit("%s: link to missing topic %d" % (module_name, n))
        text = m.group(2) if m.group(2) else titles[n]
        return '<a href="topic%04d">%s</a>' % (n, text)

    parts = []
    parts.append('<html>\n<head>\n<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n')
    parts.append("<title>%s</title>\n%s\n</head>\n<body>\n" % (mod.FILE_TITLE, STYLE))
    for n, title, body in topics:
        parts.append("<!--%%Index%d&%d,%d%%-->\n" % (n, WIDTH, HEIGHT))
        parts.append("<h1>%s</h1>\n" % title)
        parts.append(LINK.sub(link, body.strip()) + "\n")
        if n != 0:
            nav = [link(LINK.match("[[0|%s]]" % mod.CONTENTS))]
            if n > 1:
                nav.append(link(LINK.match("[[%d|&larr; %s]]" % (n - 1, titles[n - 1]))))
            if n + 1 < len(topics):
                nav.append(link(LINK.match("[[%d|%s &rarr;]]" % (n + 1, titles[n + 1]))))
            parts.append('<p class="nav">' + " &nbsp;|&nbsp; ".join(nav) + "</p>\n")
        parts.append("<!--%%/Index%d%%-->\n" % n)
    parts.append("</body>\n</html>\n")
    text = "".join(parts)
    with open(os.path.join(OUT, out_name), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    build("topics_english", "Help_English.htm")
    build("topics_russian", "Help_Russian.htm")


if __name__ == "__main__":
    main()
