#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Scrivalon,
# only when one of them is missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libwebkit2gtk-4.0-dev libx11-dev libxtst-dev
  libjpeg-dev libpng-dev
  xvfb xauth xdg-utils openbox xdotool imagemagick x11-utils
  clang libclang-rt-14-dev
  lighttpd curl python3
  fonts-dejavu-core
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
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
