#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-serialport-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools qt6-svg-dev qt6-qpa-plugins
  libsqlite3-dev libsodium-dev libzip-dev zlib1g-dev zipcmp zipmerge ziptool libvmime-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth socat python3-aiosmtpd poppler-utils fonts-liberation rsync
  clang libclang-rt-14-dev llvm
  openbox xdotool x11-utils
  lintian appstream desktop-file-utils help2man
  pxlib-dev
  libpq-dev postgresql
  qtkeychain-qt6-dev python3-cryptography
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

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
