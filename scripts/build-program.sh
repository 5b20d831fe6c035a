#!/usr/bin/env bash
# Builds the program as users build it, in build/: the RelWithDebInfo build
# type, without the tests and the benchmarks, and without precompiled
# headers. The run command builds with it, and so does the test command
# before it adds the tests to the same build folder (their objects are the
# same), so that every test run builds what a user's first command builds.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALYRA_TESTS=OFF -DCALYRA_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target Calyra
