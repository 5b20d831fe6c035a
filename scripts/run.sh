#!/usr/bin/env bash
# Installs what is needed, builds Calyra and starts it on the embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALYRA_TESTS=OFF -DCALYRA_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"

if [ ! -x build/bin/Calyra ]; then
  echo "The main program is not built yet: only the libraries exist so far." >&2
  exit 1
fi
exec build/bin/Calyra "$@"
