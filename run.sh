#!/usr/bin/env bash
# Installs what Scrivalon needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIV_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
PROGRAM_DIR="$PWD/build/Scrivalon"
if [ ! -x "$PROGRAM_DIR/scrivalon" ]; then
  echo "Built. The program folder is $PROGRAM_DIR"
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built into $PROGRAM_DIR, but there is no display to show Scrivalon on."
  echo "Start it from a desktop session: $PROGRAM_DIR/scrivalon"
  exit 1
fi
exec "$PROGRAM_DIR/scrivalon"
