#!/usr/bin/env bash
# Configures and builds the whole project into ./build (Release with debug info).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$root/build"}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
# ccache (when installed) keys on paths relative to the tree, so clones share their cache.
export CCACHE_BASEDIR="$root"
# Debug info names the build folder; leave it out of the key so other clones hit too.
export CCACHE_NOHASHDIR=true
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
