#!/usr/bin/env bash
# Runs the install-list checker on small made-up trees and lists: it must pass when the
# list brings in every package and fail, naming the package, when one is only a
# recommendation of what the list names, or when a library has no provider at all.
set -uo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

expect() { # expect <pass|fail> <name> <pattern-in-output> <root> <list>
  local want=$1 name=$2 pattern=$3 root=$4 list=$5 out rc
  out=$("$checker" --root "$root" --packages "$list" 2>&1); rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAILED: $name: exit status $rc"; echo "$out"; failed=1; return
  fi
  if [ -n "$pattern" ] && ! grep -qE "$pattern" <<<"$out"; then
    echo "FAILED: $name: output lacks /$pattern/"; echo "$out"; failed=1; return
  fi
  echo "passed: $name"
}

mkdir -p "$work/charts" "$work/nolib"
# Calls spread over lines and a commented-out call, as real CMake files have them.
printf 'find_package(Qt6 6.4 REQUIRED\n  COMPONENTS Core Charts)\n# find_package(NotThere)\n' \
  >"$work/charts/CMakeLists.txt"
printf 'find_library(NOT_THERE_LIB vr-no-such-library REQUIRED)\n' >"$work/nolib/CMakeLists.txt"

printf 'qt6-base-dev\nqt6-charts-dev\nlibqt6opengl6-dev\ncmake\n' >"$work/full.txt"
printf 'qt6-base-dev\nqt6-charts-dev\ncmake\n' >"$work/no-opengl.txt"

expect pass "charts with its OpenGL package" "Qt6OpenGLConfig" "$work/charts" "$work/full.txt"
expect fail "charts without its OpenGL package" "MISSING .*Qt6OpenGL.*libqt6opengl6-dev" "$work/charts" "$work/no-opengl.txt"
expect fail "a library nobody provides" "MISSING .*libvr-no-such-library" "$work/nolib" "$work/full.txt"
exit $failed
