#!/usr/bin/env bash
# Installs every Debian package that building, testing and running arvoquintel needs.
# Non-interactive and idempotent: when everything is present it does nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source
  libprotobuf-dev protobuf-compiler
  libfftw3-dev
  libcurl4-gnutls-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils libgl1-mesa-dri libglx-mesa0 libgl-dev mesa-utils
  imagemagick
  sox
  lame
  fonts-croscore fonts-inter
  libebur128-dev
  libseccomp-dev
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
