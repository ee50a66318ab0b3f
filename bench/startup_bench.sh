#!/usr/bin/env bash
# Start-up time of Scrivalon: from starting the executable until its main window is mapped
# and shown on the display (the first painted main window), on a copy of the program folder
# with one book. Runs under a virtual display when none is set. Writes the figures into
# bench/RESULTS.md under the heading "Start-up time".
#   bench/startup_bench.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
RUNS="${2:-7}"
case "$BUILD" in
  /*) PROGRAM="$BUILD/Scrivalon" ;;
  *) PROGRAM="$PWD/$BUILD/Scrivalon" ;;
esac
if [ ! -x "$PROGRAM/scrivalon" ]; then
  echo "No $PROGRAM/scrivalon: build first (cmake --build $BUILD)." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$BUILD" "$RUNS"
fi
for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

WORK="$(mktemp -d /tmp/scriv-startup-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
cp -a "$PROGRAM/." "$WORK/"
rm -rf "$WORK/data" "$WORK/temp"
mkdir -p "$WORK/data/book1/cat" "$WORK/data/book1/notes"
printf 'CAPTION\r\nBench Book\r\nINDEX\r\n0\r\nDESCRIPTION\r\nA book for the start-up benchmark\r\n' \
  > "$WORK/data/book1/book.cini"
python3 - "$WORK/sys.cini" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, newline='').read().replace('\r\n', '\n').split('\n')
want = {'CURRENT_BOOK': 'book1', 'AUTO_HIDE_PANEL': '0', 'INTENSE_TRAINING': '0', 'START': '0'}
for i, l in enumerate(lines[:-1]):
    if l in want:
        lines[i + 1] = want[l]
open(path, 'w', newline='').write('\r\n'.join(lines))
PY

# A single-instance lock of its own, so that a Scrivalon already running does not end the runs.
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"

now_ms() { date +%s%3N; }
times=()
for run in $(seq 1 "$RUNS"); do
  start=$(now_ms)
  "$WORK/scrivalon" >/dev/null 2>&1 &
  pid=$!
  shown=""
  for _ in $(seq 1 600); do
    if xdotool search --onlyvisible --name '^Scrivalon' >/dev/null 2>&1; then
      shown=$(now_ms)
      break
    fi
    sleep 0.01
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$shown" ]; then
    echo "run $run: no main window within 6 s" >&2
    exit 1
  fi
  times+=($((shown - start)))
  echo "run $run: $((shown - start)) ms"
done

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((RUNS / 2))]}
best=${sorted[0]}
worst=${sorted[$((RUNS - 1))]}
echo "median $median ms (best $best ms, worst $worst ms) over $RUNS runs"

RESULTS=bench/RESULTS.md
SECTION="## Start-up time

Scrivalon from starting the executable until its main window is shown on the display
(\`bench/startup_bench.sh\`: copy of the program folder with one empty book, Xvfb, $RUNS runs,
measured $(date -u +%Y-%m-%d) on $(nproc) cores).

| median | best | worst |
|---|---|---|
| $median ms | $best ms | $worst ms |
"
python3 - "$RESULTS" "$SECTION" <<'PY'
import os, sys
path, section = sys.argv[1], sys.argv[2]
text = open(path).read() if os.path.exists(path) else "# Benchmark results\n"
start = text.find("## Start-up time")
if start >= 0:
    end = text.find("\n## ", start + 1)
    text = text[:start] + section + (text[end + 1:] if end >= 0 else "")
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
PY
echo "written to $RESULTS"
