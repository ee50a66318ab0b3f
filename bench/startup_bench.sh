#!/usr/bin/env bash
# Start-up time of Scrivalon, and of CherryTree and Zim when they are installed, in one
# interleaved run. Two moments of each program, in milliseconds from starting it:
#   first window     its main window is mapped;
#   book on screen   Scrivalon: the content window shows the title page of the last book (a
#                    generated book of 10,000 notes, teaching off); CherryTree: its window shows
#                    a small document; Zim: its window shows the notebook's home page.
# "Shows" is read from the screen's pixels (bench/uiprobe): the window differs from the picture
# it settles to by at most 10% of its pixels. The moment it settles to the last pixel is
# reported beside it. Runs under a virtual display with a window manager when none is set.
# Writes the figures into bench/RESULTS.md under "## Start-up time".
#   bench/startup_bench.sh [program-build-folder] [runs]      (defaults: build, 16)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
RUNS="${2:-16}"
# shellcheck source=bench/ui_common.sh
. "$ROOT/bench/ui_common.sh"
ui_start "$@"
ui_prepare

# The peers, each in a folder of its own under $WORK/peers.
PEERS=()
if command -v cherrytree >/dev/null; then
  mkdir -p "$WORK/peers/ct"
  cat > "$WORK/peers/ct/doc.ctd" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<cherrytree>
  <bookmarks list=""/>
  <node name="Bench note" unique_id="1" prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="1700000000" ts_lastsave="1700000000">
    <rich_text>A small document for the start-up benchmark.</rich_text>
  </node>
</cherrytree>
EOF
  PEERS+=(cherrytree)
fi
if command -v zim >/dev/null; then
  mkdir -p "$WORK/peers/nb"
  printf '[Notebook]\nversion=0.4\nname=Bench\ninterwiki=\nhome=Home\nicon=\ndocument_root=\nshared=True\nendofline=unix\ndisable_trash=False\nprofile=\n' \
    > "$WORK/peers/nb/notebook.zim"
  printf 'Content-Type: text/x-zim-wiki\nWiki-Format: zim 0.4\nCreation-Date: 2024-01-01T00:00:00+00:00\n\n====== Home ======\nA small notebook for the start-up benchmark.\n' \
    > "$WORK/peers/nb/Home.txt"
  PEERS+=(zim)
fi

# The arguments of uiprobe launch for a program: the two windows and the command.
probe_args() {
  case "$1" in
    scrivalon) echo "--first scrivalon:^Scrivalon --loaded scrivalon:^\$ --dir $WORK -- $SCRIV_EXE" ;;
    cherrytree) echo "--first cherrytree:. --loaded cherrytree:doc\\.ctd --dir $WORK/peers/ct -- cherrytree $WORK/peers/ct/doc.ctd" ;;
    zim) echo "--first zim:. --loaded zim:^Home --dir $WORK/peers/nb -- zim --standalone $WORK/peers/nb" ;;
  esac
}

APPS=(scrivalon "${PEERS[@]}")
# A first, untimed start of each: it warms the caches and takes the picture each settles to.
for app in "${APPS[@]}"; do
  # shellcheck disable=SC2046
  "$UIPROBE" launch --settle 2000 --capture "$WORK/$app.ppm" $(probe_args "$app") >/dev/null
done

RAW="$WORK/startup.txt"
: > "$RAW"
for run in $(seq 1 "$RUNS"); do
  # Round the programs: each run starts with the next one.
  n=${#APPS[@]}
  for k in $(seq 0 $((n - 1))); do
    app=${APPS[$(((run + k) % n))]}
    # shellcheck disable=SC2046
    line=$("$UIPROBE" launch --reference "$WORK/$app.ppm" $(probe_args "$app"))
    echo "$app $line" >> "$RAW"
    echo "run $run: $app $line"
  done
done

LOAD="$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RAW" "$RUNS" "$LOAD" "$(nproc)" > "$WORK/section.md" <<'PY'
import sys, statistics, datetime
raw, runs, load, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
data = {}
for line in open(raw):
    parts = line.split()
    app, fields = parts[0], dict(p.split('=') for p in parts[1:])
    for k, v in fields.items():
        data.setdefault(app, {}).setdefault(k, []).append(float(v))
names = {'scrivalon': 'Scrivalon', 'cherrytree': 'CherryTree', 'zim': 'Zim'}
def cell(v):
    return '**%.0f** (%.0f–%.0f)' % (statistics.median(v), min(v), max(v))
rows = []
for app in ['scrivalon', 'cherrytree', 'zim']:
    if app not in data:
        continue
    d = data[app]
    rows.append('| %s | %s | %s | %s | %s |' % (names[app], cell(d['first']), cell(d['shown']),
                                               cell(d['mapped']), cell(d['settled'])))
ratio = ''
if 'scrivalon' in data:
    s = data['scrivalon']
    for app in ['cherrytree', 'zim']:
        if app in data:
            p = data[app]
            ratio += '- Scrivalon ÷ %s: first window %.2f×, book on screen ÷ document on screen %.2f×.\n' % (
                names[app], statistics.median(s['first']) / statistics.median(p['first']),
                statistics.median(s['shown']) / statistics.median(p['shown']))
today = datetime.datetime.utcnow().strftime('%Y-%m-%d %H:%M UTC')
section = f"""## Start-up time

`bench/startup_bench.sh`, {today}: {runs} runs of each program, interleaved (each run starts the
programs in turn, beginning with the next one), Xvfb 1600x1200 with openbox, warm caches (an
untimed first start of each program comes before), {cores} cores, load average {load} at the end.
Milliseconds from starting the program: median (min–max).

- first window: the program's main window is mapped;
- book on screen: Scrivalon's content window shows the title page of its last book (a
  generated book of 10,000 notes in 10 categories, teaching off); CherryTree's window shows a
  small document; Zim's window shows the home page of a small notebook. Read from the screen:
  the window differs from the picture it settles to by at most 10% of its pixels;
- mapped: that window is mapped (it may still be blank);
- settled: that window shows its final picture to the last pixel.

| program | first window | book on screen | mapped | settled |
|---|---:|---:|---:|---:|
""" + '\n'.join(rows) + '\n\n' + ratio
print(section)
PY
cat "$WORK/section.md"
python3 "$ROOT/bench/put_section.py" "$ROOT/bench/RESULTS.md" "$WORK/section.md" "## Findings"
echo "written to bench/RESULTS.md"
