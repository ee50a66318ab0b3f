#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test:
#  1. the normal build: headless tests in parallel (the store's damage and kill campaigns,
#     label "campaign", among them: about 40 s each), then the native ones, each on a desktop of
#     its own (a private Xvfb with the openbox window manager, which the test starts);
#  2. a build under AddressSanitizer + UndefinedBehaviorSanitizer, headless tests (the
#     campaigns included), and one with the native backend (without UBSan's vptr check, see
#     CMakeLists.txt), native tests;
#  3. a clang build of the fuzz targets, each run for a bounded time.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh || exit 1
JOBS="$(nproc)"
status=0

run_ctest() { # build-dir, extra ctest arguments...
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j"$JOBS" "$@" || status=1
}

# The native tests: each test process starts an X server and a window manager of its own, so a
# few run side by side without seeing each other's windows.
NATIVE_JOBS="${SCRIV_NATIVE_JOBS:-4}"
run_native() { # build-dir
  ctest --test-dir "$1" --output-on-failure -j"$NATIVE_JOBS" -L native || status=1
}

echo "=== Build and test ==="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build -j"$JOBS" || exit 1
run_ctest build -LE 'native|fuzz'
run_native build

if [ "${SCRIV_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "=== Sanitizer build (ASan + UBSan), headless tests ==="
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSCRIV_SANITIZE=ON -DSCRIV_NATIVE=OFF -DSCRIV_BENCH=OFF >/dev/null || exit 1
  cmake --build build-asan -j"$JOBS" || exit 1
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan -LE 'native|fuzz'
  echo "=== Sanitizer build with the native backend, native tests ==="
  cmake -S . -B build-asan-native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIV_SANITIZE=ON -DSCRIV_NATIVE=ON -DSCRIV_BENCH=OFF >/dev/null || exit 1
  cmake --build build-asan-native -j"$JOBS" --target native_tests || exit 1
  # The toolkit and WebKit keep memory to the end of the process by design: no leak report.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_native build-asan-native
fi

if [ "${SCRIV_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  echo "=== Fuzz targets (clang, libFuzzer, bounded time) ==="
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIV_FUZZ=ON -DSCRIV_NATIVE=OFF -DSCRIV_BENCH=OFF >/dev/null || exit 1
  cmake --build build-fuzz -j"$JOBS" || exit 1
  if ctest --test-dir build-fuzz -N -L fuzz | grep -q 'Total Tests: [1-9]'; then
    run_ctest build-fuzz -L fuzz
  fi
fi

exit $status
