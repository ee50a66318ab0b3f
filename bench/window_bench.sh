#!/usr/bin/env bash
# What the user waits for in Scrivalon's windows, on the book of 10,000 generated notes (10
# categories of 1,000): a click on a category's tab until its note list shows, and Global Find
# over all 10,000 notes (a title word, then a page word; 100 notes found each) until the result
# list shows. Real clicks and keys through the X server (bench/uiprobe); "shows" is read from
# the screen's pixels: the page area is as it settles (taken in a first, untimed round).
# Runs under a virtual display with a window manager when none is set. Writes the figures
# into bench/RESULTS.md under "## Window figures".
#   bench/window_bench.sh [program-build-folder] [repetitions]      (defaults: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
REPS="${2:-7}"
# shellcheck source=bench/ui_common.sh
. "$ROOT/bench/ui_common.sh"
ui_start "$@"
ui_prepare

RAW="$WORK/window.txt"
# SCRIV_WINDOW_SHOTS=FOLDER keeps the settled pictures there; SCRIV_WINDOW_TRACE=1 prints every
# change of the page area while a step is waited for.
"$UIPROBE" window --reps "$REPS" ${SCRIV_WINDOW_SHOTS:+--shots "$SCRIV_WINDOW_SHOTS"} \
  ${SCRIV_WINDOW_TRACE:+--trace} --dir "$WORK" -- "$SCRIV_EXE" | tee "$RAW"

LOAD="$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RAW" "$REPS" "$LOAD" "$(nproc)" > "$WORK/section.md" <<'PY'
import sys, statistics, datetime
raw, reps, load, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
data = {}
for line in open(raw):
    if '=' in line:
        k, v = line.strip().split('=')
        data.setdefault(k, []).append(float(v))
labels = [('tab', 'click on a category tab until its list of 1,000 notes shows'),
          ('find-title', 'Global Find of a title word over 10,000 notes until the 100 results show'),
          ('find-page', 'Global Find of a page word over 10,000 notes until the 100 results show')]
rows = []
for key, label in labels:
    v = data.get(key, [])
    if v:
        rows.append('| %s | **%.0f** (%.0f–%.0f) | %d |' % (label, statistics.median(v), min(v), max(v), len(v)))
today = datetime.datetime.utcnow().strftime('%Y-%m-%d %H:%M UTC')
section = f"""## Window figures

`bench/window_bench.sh`, {today}: Scrivalon on the book of 10,000 generated notes (10
categories of 1,000, the notes of the store benchmark), Xvfb 1600x1200 with openbox, warm
caches, {cores} cores, load average {load} at the end. Real clicks and keys through the X
server; the time runs from the click (on the tab, or on Find in the Global Find dialog with all
categories chosen, opened from the Edit menu) until the screen shows the page area as it
settles (taken in a first, untimed round; the browser's scroll bar, which fades out seconds
later, is left out). The tab figure alternates between the first two categories, so that each
click loads a category anew; each search starts from the second category's list; "All
categories" is chosen with a click and its warning answered with Enter. Milliseconds: median
(min–max).

| what | time | samples |
|---|---:|---:|
""" + '\n'.join(rows) + '\n'
print(section)
PY
cat "$WORK/section.md"
python3 "$ROOT/bench/put_section.py" "$ROOT/bench/RESULTS.md" "$WORK/section.md" "## Start-up time" "## Findings"
echo "written to bench/RESULTS.md"
