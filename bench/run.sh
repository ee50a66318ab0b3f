#!/usr/bin/env bash
# Builds notedb_bench (optimised, in build-bench/) and runs it.
#   bench/run.sh          1,000 and 10,000 notes, 5 runs each; the tables go into
#                         bench/RESULTS.md (about 20 minutes on the shared 16-core machine)
#   bench/run.sh 200 ...  the given note counts, printed only (a short run; --runs R sets the
#                         number of runs, 5 by default)
# The window benchmarks are bench/startup_bench.sh and bench/window_bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${SCRIV_BENCH_BUILD:-build-bench}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSCRIV_NATIVE=OFF -DSCRIV_TESTS=OFF -DSCRIV_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target notedb_bench
if [ $# -eq 0 ]; then
  exec "$BUILD/bench/notedb_bench" --results bench/RESULTS.md 1000 10000
fi
exec "$BUILD/bench/notedb_bench" "$@"
