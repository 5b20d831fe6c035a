#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
# the unit tests (headless), then each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
started=$SECONDS
stage_done() { echo "== $1 done after $((SECONDS - started)) s"; }
# ccache: paths below the project root hash the same in every clone.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen
# Sound goes to the silent wave-output device, whatever the machine has.
export CALYRA_AUDIO=silent

# The Check build type: the program optimised as users build it, with line
# tables for debug information and the test code at -O0 -g0 (CMakeLists.txt).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Check
cmake --build build -j "$jobs"
stage_done build
# The fuzz targets: a separate clang build with libFuzzer and the sanitizers
# (it compiles only what the fuzz targets use). It is configured now and
# compiled while the tests run, at the lowest priority: it takes only the
# processor time the tests leave idle (the GUI roads run one at a time), so
# a small machine does not wait for it afterwards. Its output is shown, and
# a failed build reported, once the tests are done.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DCALYRA_FUZZ=ON -DCALYRA_FUZZ_SECONDS="${CALYRA_FUZZ_SECONDS:-10}" -DCALYRA_FUZZ_SEED="${CALYRA_FUZZ_SEED:-0}"
# It stays in this session: the scheduler weighs the niceness of processes
# only against others of their own session (autogroups), so a session of its
# own would take half the processors from the tests. Job control gives it a
# process group of its own, which the trap below ends as a whole.
fuzz_build_log=build-fuzz/build.log
set -m
nice -n 19 cmake --build build-fuzz -j "$jobs" >"$fuzz_build_log" 2>&1 </dev/null &
fuzz_build=$!
set +m
# Whatever ends this script ends the fuzz build with it.
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT

# One entry per test program (or shard of a long one); the GUI roads run
# one at a time beside them, each on its own X display.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
stage_done tests

fuzz_build_status=0
wait "$fuzz_build" || fuzz_build_status=$?
trap - EXIT
cat "$fuzz_build_log"
if [ "$fuzz_build_status" -ne 0 ]; then
  echo "The fuzz build failed (exit code $fuzz_build_status)."
  exit "$fuzz_build_status"
fi
stage_done "fuzz build"
# Each target runs for CALYRA_FUZZ_SECONDS: 47 targets at 10 s take about
# 4 minutes on two cores.
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
stage_done "fuzz runs"
echo "All tests passed."
