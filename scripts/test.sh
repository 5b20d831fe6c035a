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

# First the program exactly as users build it, with the run command's own
# build step (RelWithDebInfo, no tests, no precompiled headers), and its first
# start as a new user meets it: offscreen on a fresh home, database created
# and connected, SIGTERM with exit code 0, the database opened again.
./scripts/build-program.sh
stage_done "program build"
./scripts/first-start-check.sh
stage_done "first start"
# Then the tests and benchmarks in the same build folder: the program's
# objects are the ones just built; the test code is compiled without
# optimisation and with precompiled headers (CMakeLists.txt).
cmake -S . -B build -G Ninja -DCALYRA_TESTS=ON -DCALYRA_BENCHMARKS=ON
# First the programs the GUI roads start. The roads (label gui: one at a
# time, each on its own X display) then run in the background, into their
# own log shown when they are done, while everything else builds and runs:
# they mostly wait for the program, and they are the longest stage.
cmake --build build -j "$jobs" --target gui_road_programs
stage_done "road programs"
# The background jobs stay in this session: the scheduler weighs niceness
# only against processes of the same session (autogroups), so a session of
# its own would take half the processors from the tests. Job control gives
# each a process group of its own, which the trap below ends as a whole.
gui_log=build/gui-tests.log
set -m
ctest --test-dir build -L gui --output-on-failure -j "$jobs" --timeout 300 >"$gui_log" 2>&1 </dev/null &
gui_tests=$!
set +m
fuzz_build=""
# Whatever ends this script ends the background jobs with it.
trap 'kill -- -"$gui_tests" 2>/dev/null; [ -z "$fuzz_build" ] || kill -- -"$fuzz_build" 2>/dev/null; true' EXIT
cmake --build build -j "$jobs"
stage_done build
# Then the unit tests, as many at a time as there are processors, and beside
# them the fuzz build (a separate clang build with libFuzzer and the
# sanitizers of only what the fuzz targets use) at the lowest priority, so
# that it takes only the processor time the tests leave idle. The fuzz
# targets run when the unit tests and the fuzz build are done, beside the
# roads still running, which leave a processor idle most of the time.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCALYRA_FUZZ=ON -DCALYRA_FUZZ_SECONDS="${CALYRA_FUZZ_SECONDS:-10}" -DCALYRA_FUZZ_SEED="${CALYRA_FUZZ_SEED:-0}"
fuzz_build_log=build-fuzz/build.log
set -m
nice -n 19 cmake --build build-fuzz -j "$jobs" >"$fuzz_build_log" 2>&1 </dev/null &
fuzz_build=$!
set +m

# One entry per test program (or shard of a long one).
unit_status=0
ctest --test-dir build -LE gui --output-on-failure -j "$jobs" --timeout 300 || unit_status=$?
stage_done "unit tests"

fuzz_build_status=0
wait "$fuzz_build" || fuzz_build_status=$?
cat "$fuzz_build_log"
stage_done "fuzz build"
# Each target runs for CALYRA_FUZZ_SECONDS: 47 targets at 10 s take about
# 4 minutes on two cores.
fuzz_status=0
if [ "$fuzz_build_status" -eq 0 ]; then
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" || fuzz_status=$?
  stage_done "fuzz runs"
fi

gui_status=0
wait "$gui_tests" || gui_status=$?
trap - EXIT
cat "$gui_log"
stage_done "GUI roads"

failed=0
report() { if [ "$2" -ne 0 ]; then echo "$1 failed (exit code $2)."; failed=1; fi; }
report "The unit tests" "$unit_status"
report "The fuzz build" "$fuzz_build_status"
report "The fuzz runs" "$fuzz_status"
report "The GUI roads" "$gui_status"
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "All tests passed."
