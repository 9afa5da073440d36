#!/usr/bin/env bash
# Builds the whole program (its libraries, the program and the tests; no benchmarks) with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its own, then runs
# the crash hunt, the walks and the screenshots under them:
#   scripts/program-sanitize.sh            build, then ctest -L 'monkey|walk|screens'
#   scripts/program-sanitize.sh --build    build only
#   scripts/program-sanitize.sh -R front   build, then the ctest options given instead of the labels
#   SANITIZE_TARGETS="monkey_test screenshots" ...   build only those targets (and what they need)
# Leaks that belong to Qt and fontconfig, not to the program, are suppressed in
# scripts/program-sanitize.supp (leaks are traced whole through Qt's frames, so that a
# suppression names Qt's function and never hides the program's own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${SANITIZE_BUILD_DIR:-"$root/build-sanitize"}
flags="-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
link="-fsanitize=address,undefined"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DVR_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
export CCACHE_BASEDIR="$root"
# Debug info names the build folder; leave it out of the key so other clones hit too.
export CCACHE_NOHASHDIR=true
# shellcheck disable=SC2086
cmake --build "$build_dir" --parallel "${JOBS:-4}" ${SANITIZE_TARGETS:+--target $SANITIZE_TARGETS}
if [ "${1:-}" = "--build" ]; then
  exit 0
fi
# The front walk prints on the "PDF" queue.
"$root/scripts/cups-pdf-queue.sh"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/program-sanitize.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A walk runs several times slower under the sanitizers: give each its time.
export VR_MONKEY_CHILD_TIMEOUT=${VR_MONKEY_CHILD_TIMEOUT:-1500}
if [ $# -eq 0 ]; then
  set -- -L 'monkey|walk|screens'
fi
ctest --test-dir "$build_dir" --output-on-failure --timeout 1800 --parallel "${JOBS:-4}" "$@"
