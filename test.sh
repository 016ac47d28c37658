#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1
./scripts/build.sh || exit 1
cd build
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" "$@"
