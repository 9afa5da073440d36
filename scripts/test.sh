#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# Pass ctest options to narrow the run, e.g. scripts/test.sh -L engine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
