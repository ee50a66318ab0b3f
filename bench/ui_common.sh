# shellcheck shell=bash
# Shared by the window benchmarks (startup_bench.sh, window_bench.sh); sourced, with ROOT (the
# repository) set.
# ui_start ARGS...: PROGRAM := the program folder of the build folder named by the first
# argument (default build/), which must hold a built scrivalon; when no display is set, the
# calling script runs again, with the same arguments, under a virtual display.
# ui_prepare:
#  - builds bench/uiprobe and bench/make_book (optimised, in build-bench/ as bench/run.sh does);
#  - makes the book of 10,000 generated notes once and keeps it in
#    build-bench/books/data10000/book1 (later runs reuse it; delete the folder to make it anew);
#  - starts openbox when no window manager runs on the display;
#  - lays out $WORK: a copy of the program folder whose data/ is the kept book (the benchmarks
#    only read it), sys.cini with that book as the last book, English, no auto-hide, teaching
#    off, no first-run hint; a home, settings and run folder of its own for every program
#    started (no blinking text cursor, so that a settled window stays the same);
#  - exports UIPROBE, WORK and SCRIV_EXE (the program's executable in $WORK).
BENCH_BUILD="${SCRIV_BENCH_BUILD:-$ROOT/build-bench}"

ui_start() {
  local build="${1:-build}"
  case "$build" in
    /*) PROGRAM="$build/Scrivalon" ;;
    *) PROGRAM="$ROOT/$build/Scrivalon" ;;
  esac
  if [ ! -x "$PROGRAM/scrivalon" ]; then
    echo "No $PROGRAM/scrivalon: build first (cmake --build $build)." >&2
    exit 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
  fi
}

ui_prepare() {
  for tool in python3 cmake; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
  done
  cmake -S "$ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DSCRIV_NATIVE=OFF -DSCRIV_TESTS=OFF \
    -DSCRIV_BENCH=ON >/dev/null
  cmake --build "$BENCH_BUILD" -j"$(nproc)" --target uiprobe make_book >/dev/null
  UIPROBE="$BENCH_BUILD/bench/uiprobe"
  export UIPROBE

  local books="$BENCH_BUILD/books/data10000"
  if [ ! -f "$books/book1/book.cini" ]; then
    echo "Making the book of 10,000 notes in $books (once) ..."
    mkdir -p "$books"
    "$BENCH_BUILD/bench/make_book" "$books/book1" 10000 "Bench Book"
  fi

  WORK="$(mktemp -d /tmp/scriv-uibench-XXXXXX)"
  export WORK
  UI_WM_PID=""
  trap ui_cleanup EXIT
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    openbox >/dev/null 2>&1 &
    UI_WM_PID=$!
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.05
    done
  fi

  cp -a "$PROGRAM/." "$WORK/"
  rm -rf "$WORK/data" "$WORK/temp"
  # The executable under a name of its own: on a shared machine, other people's clean-ups of
  # stray "scrivalon" processes must not end the benchmark's.
  mv "$WORK/scrivalon" "$WORK/svbench"
  SCRIV_EXE="$WORK/svbench"
  export SCRIV_EXE
  ln -s "$books" "$WORK/data"
  python3 - "$WORK/sys.cini" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, newline='').read().replace('\r\n', '\n').split('\n')
want = {'CURRENT_BOOK': 'book1', 'CURRENT LOCALIZATION': 'English', 'AUTO_HIDE_PANEL': '0',
        'INTENSE_TRAINING': '0', 'START': '0'}
for i, l in enumerate(lines[:-1]):
    if l in want:
        lines[i + 1] = want[l]
open(path, 'w', newline='').write('\r\n'.join(lines))
PY
  mkdir -p "$WORK/home" "$WORK/config/gtk-3.0" "$WORK/cache" "$WORK/share" "$WORK/run"
  chmod 700 "$WORK/run"
  printf '[Settings]\ngtk-cursor-blink = false\n' > "$WORK/config/gtk-3.0/settings.ini"
  export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" \
    XDG_DATA_HOME="$WORK/share" XDG_RUNTIME_DIR="$WORK/run"
}

ui_cleanup() {
  if [ -n "${UI_WM_PID:-}" ]; then
    kill "$UI_WM_PID" 2>/dev/null || true
    wait "$UI_WM_PID" 2>/dev/null || true
  fi
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
