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
# One entry per test program (or shard of a long one); the GUI roads run
# one at a time beside them, each on its own X display.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
stage_done tests

# Fuzz targets: a separate clang build with libFuzzer and the sanitizers
# (it compiles only what the fuzz targets use). Each target runs for
# CALYRA_FUZZ_SECONDS: 47 targets at 10 s take about 4 minutes on two cores.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Check \
  -DCALYRA_FUZZ=ON -DCALYRA_FUZZ_SECONDS="${CALYRA_FUZZ_SECONDS:-10}" -DCALYRA_FUZZ_SEED="${CALYRA_FUZZ_SEED:-0}"
cmake --build build-fuzz -j "$jobs"
stage_done "fuzz build"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
stage_done "fuzz runs"
echo "All tests passed."
