#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vemko Rudu.
# Without a display (a headless machine) the window opens inside Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exe="${BUILD_DIR:-$root/build}/vemko-rudu"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$exe" "$@"
fi
exec "$exe" "$@"
