#!/usr/bin/env bash
# Installs what is needed, builds Calyra and starts it. The first start
# creates its settings and an embedded patient database in the user's data
# folder (~/.local/share/calyra unless XDG_DATA_HOME says otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/build-program.sh

if [ "${CALYRA_OFFSCREEN:-0}" = "1" ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "No display (or CALYRA_OFFSCREEN=1): Calyra runs offscreen, without a visible window."
  export QT_QPA_PLATFORM=offscreen
fi
exec build/bin/Calyra "$@"
