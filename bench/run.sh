#!/usr/bin/env bash
# Builds notedb_bench (optimised, in build-bench/) and runs it, writing the
# tables into bench/RESULTS.md. Arguments are passed on: note counts (default
# 1000 10000), e.g. "bench/run.sh 200" for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${SCRIV_BENCH_BUILD:-build-bench}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSCRIV_NATIVE=OFF -DSCRIV_TESTS=OFF -DSCRIV_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target notedb_bench
"$BUILD/bench/notedb_bench" --results bench/RESULTS.md "$@"
