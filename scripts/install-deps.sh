#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Calyra needs.
# Run as root (or through sudo). Does nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev libfuzzer-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-pdf-dev libqt6svg6 qt6-multimedia-dev
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  zlib1g-dev libdeflate-dev libfftw3-dev libfreeimage-dev libfreeimageplus-dev libboost-dev
  libgl-dev libglu1-mesa-dev libosmesa6-dev
  fonts-liberation2
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils poppler-utils
  libsodium-dev openssl pkexec
  xvfb openbox xdotool imagemagick x11-utils xclip
  mold python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo -E); fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
