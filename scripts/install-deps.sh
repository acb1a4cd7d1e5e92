#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tessaline need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev lld  # lld links the sanitizer and fuzz builds
  qt6-base-dev qt6-serialport-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  qt6-charts-dev libqt6opengl6-dev  # only for bench_chart's comparison
  libftdi1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libcli11-dev can-utils
  xvfb xauth python3
  python3-can python3-pytest python3-pip python3-setuptools  # the Python package and its tests
  dpkg-dev lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
