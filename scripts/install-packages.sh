#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and the demo need, with what they depend
# on and without what they merely recommend (as the README's commands do). Does nothing when they
# are all there already; refreshes the package lists first (a fresh machine has none); uses sudo
# when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-translations-l10n
  libgtest-dev libgmock-dev googletest
  mosquitto mosquitto-clients libmosquitto-dev libssl-dev openssl nlohmann-json3-dev
  fonts-dejavu-core
  xvfb xdotool imagemagick
  python3
  systemd
)
# Callers may ask for more (the fuzz build needs clang and its runtime).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-packages: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
