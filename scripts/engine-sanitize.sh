#!/usr/bin/env bash
# Builds the storage engine and its tests alone (no Qt) with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, and runs the engine tests once.
# SANITIZER=thread builds and runs them under ThreadSanitizer instead (in
# build-engine-tsan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${SANITIZER:-address} == thread ]]; then
  build_dir=${SANITIZE_BUILD_DIR:-"$root/build-engine-tsan"}
  flags="-fsanitize=thread -fno-omit-frame-pointer"
  link="-fsanitize=thread"
else
  build_dir=${SANITIZE_BUILD_DIR:-"$root/build-engine-sanitize"}
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  link="-fsanitize=address,undefined"
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVR_ENGINE_ONLY=ON -DVR_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link" >/dev/null
export CCACHE_BASEDIR="$root"
# Debug info names the build folder; leave it out of the key so other clones hit too.
export CCACHE_NOHASHDIR=true
cmake --build "$build_dir" --parallel "${JOBS:-4}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build_dir" -L engine --output-on-failure --timeout 300 --parallel "${JOBS:-4}"
