#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# A full run (no arguments) first runs the storage engine's tests once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite.
# Pass ctest options to narrow the run (no sanitizer pass then), e.g. scripts/test.sh -L engine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ $# -eq 0 ]; then
  echo "== storage engine under sanitizers"
  JOBS=$(nproc) "$root/scripts/engine-sanitize.sh" > "${TMPDIR:-/tmp}/vr-engine-sanitize.log" 2>&1 ||
    { tail -n 60 "${TMPDIR:-/tmp}/vr-engine-sanitize.log"; echo "engine sanitizer run failed"; exit 1; }
  tail -n 3 "${TMPDIR:-/tmp}/vr-engine-sanitize.log"
fi
"$root/scripts/build.sh"
"$root/scripts/cups-pdf-queue.sh"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$root/build}"
echo "== all tests"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
