#!/usr/bin/env bash
# Checks that scripts/install-deps.sh installs everything the CMake files look for.
#
# For every find_package, pkg_check_modules, find_path and required find_library or
# find_program of the CMake files it finds the file CMake will read (a package's config
# file, a Find module's payload, a .pc file, a header, a library) and the Debian package
# that provides it (dpkg -S). That package must be in the install list or be a hard
# dependency (Depends or Pre-Depends, followed through) of one in it: the list is
# installed without recommended packages, so a recommendation does not count. The config
# files' own dependencies (find_dependency and Qt's module, tool and third-party lists)
# are checked the same way, through to the end.
#
# Usage: scripts/check-install-list.sh [--root DIR] [--packages FILE]
#   --root      the tree whose CMakeLists.txt and *.cmake files are read (default: the project)
#   --packages  a file with the install list, one package a line (default: install-deps.sh --list)
# Exit status 0 when everything is provided, 1 otherwise; each finding is printed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
list_file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$(cd "$2" && pwd); shift 2 ;;
    --packages) list_file=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

command -v dpkg-query >/dev/null || { echo "dpkg-query is needed (a Debian machine)" >&2; exit 2; }

if [ -n "$list_file" ]; then
  mapfile -t listed < <(grep -v '^[[:space:]]*\(#\|$\)' "$list_file")
else
  mapfile -t listed < <("$here/install-deps.sh" --list)
fi

# --- What the install list brings in: the list and its hard dependencies -----------------
# One pass in awk: Depends and Pre-Depends of installed packages, every alternative
# ("a | b": apt takes the first it can), and virtual names through their providers.
declare -A brought=()
while IFS= read -r p; do
  brought[$p]=1
done < <(
  { printf '%s\n' "${listed[@]}" | sed 's/^/L\t/'
    dpkg-query -W -f='P\t${db:Status-Status}\t${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' 2>/dev/null
  } | awk -F'\t' '
    function names(text, out,   n, parts, i, name) {
      gsub(/\([^)]*\)/, "", text); gsub(/\|/, ",", text)
      n = split(text, parts, ",")
      for (i = 1; i <= n; i++) {
        name = parts[i]; gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
        if (name != "") out[name] = 1
      }
    }
    $1 == "L" { name = $2; sub(/:.*/, "", name); if (name != "") queue[++qn] = name; next }
    $1 == "P" && $2 == "installed" {
      deps[$3] = $4
      split("", prov); names($5, prov)
      for (v in prov) providers[v] = providers[v] " " $3
    }
    END {
      for (qi = 1; qi <= qn; qi++) {
        p = queue[qi]
        if (p in seen) continue
        seen[p] = 1; print p
        if (p in providers) { m = split(providers[p], ps, " "); for (k = 1; k <= m; k++) queue[++qn] = ps[k] }
        if (p in deps) { split("", ds); names(deps[p], ds); for (d in ds) queue[++qn] = d }
      }
    }')

# --- Reading the CMake files ------------------------------------------------------------
failures=0
checked=0
declare -A seen=()

fail() { echo "MISSING  $*"; failures=$((failures + 1)); }

# Every file of an installed package that CMake might look for, as "package<TAB>path".
index=$(mktemp)
trap 'rm -f "$index"' EXIT
grep -H -E '(\.cmake|\.pc|\.so|\.h|/bin/[^/]+)$' /var/lib/dpkg/info/*.list 2>/dev/null |
  sed -E 's|^.*/info/([^/:]+)(:[^/]*)?\.list:|\1\t|' |
  grep -E $'\t/usr/(.*\\.cmake$|lib/.*cmake/|share/cmake[^/]*/Modules/|lib/.*pkgconfig/|share/pkgconfig/|include/|lib/[^/]+\\.so$|lib/[a-z0-9_]+-linux-gnu/[^/]+\\.so$|s?bin/)' >"$index"

# The packages that ship a file whose whole path matches the regex.
providers() {
  awk -F'\t' -v re="^($1)\$" '$2 ~ re { print $1 }' "$index" | sort -u
}

# Succeeds when one of the given packages is brought in by the install list.
in_list() {
  local p
  for p in "$@"; do [ -n "${brought[$p]:-}" ] && return 0; done
  return 1
}

# check_file <what> <file> <path-regex>: the file must come from the install list.
check_file() {
  local what=$1 file=$2 path_re=$3
  local pkgs
  mapfile -t pkgs < <(providers "$path_re")
  checked=$((checked + 1))
  if [ ${#pkgs[@]} -eq 0 ]; then
    fail "$what: no installed Debian package provides $file"
    return 1
  fi
  if ! in_list "${pkgs[@]}"; then
    fail "$what: $file comes with ${pkgs[*]}, which the install list does not bring in"
    return 1
  fi
  echo "ok       $what: $file (${pkgs[*]})"
  return 0
}

# What a Find module needs beyond itself: a file it looks for.
find_module_payload() {
  case "$1" in
    ZLIB) echo "zlib.h|/usr/include/zlib\.h" ;;
    SQLite3) echo "sqlite3.h|/usr/include/sqlite3\.h" ;;
    PkgConfig) echo "pkg-config|/usr/bin/pkg-config" ;;
    OpenGL|WrapOpenGL) echo "GL/gl.h|/usr/include/GL/gl\.h" ;;
    GTest) echo "gtest/gtest.h|/usr/include/gtest/gtest\.h" ;;
    *) echo "" ;;
  esac
}

# check_package <name> [from]: a find_package or find_dependency name, followed through.
check_package() {
  local name=$1 from=${2:-}
  [ -z "${seen[pkg:$name]:-}" ] || return 0
  seen[pkg:$name]=1
  local what="find_package($name)${from:+ needed by $from}"
  local lower=${name,,}
  local config
  config=$(awk -F'\t' -v a="/${name}Config.cmake" -v b="/${lower}-config.cmake" \
             'substr($2, length($2) - length(a) + 1) == a || substr($2, length($2) - length(b) + 1) == b { print $2; exit }' "$index")
  if [ -n "$config" ]; then
    local re
    re=${config//./\\.}
    re=${re//+/\\+}
    check_file "$what" "$config" "$re" || return 0
    follow_config_deps "$(dirname "$config")" "$name"
    return 0
  fi
  # A Find module: CMake's own, Qt's, or the project's.
  if [ -f "$root/cmake/Find${name}.cmake" ]; then
    echo "ok       $what: the project's cmake/Find${name}.cmake"
  else
    check_file "$what" "Find${name}.cmake" ".*/Find${name}\\.cmake" || return 0
  fi
  local payload
  payload=$(find_module_payload "$name")
  if [ -n "$payload" ]; then
    check_file "$what" "${payload%%|*}" "${payload#*|}"
  fi
}

# The dependencies a package's config folder names.
follow_config_deps() {
  local dir=$1 name=$2 dep
  [ -d "$dir" ] || return 0
  local files=("$dir"/*Config.cmake "$dir"/*-config.cmake "$dir"/*Dependencies.cmake)
  # find_dependency(<Name> ...), but not the variable forms Qt's helpers use.
  for dep in $(cat "${files[@]}" 2>/dev/null | grep -v '^[[:space:]]*#' |
               grep -oE 'find_dependency\([[:space:]]*[A-Za-z_][A-Za-z0-9_]*' |
               sed -E 's/find_dependency\([[:space:]]*//' | sort -u); do
    check_package "$dep" "$name"
  done
  # Qt: "Qt6Core\;6.4.2;Qt6Gui\;6.4.2" (modules and tools), and
  # "WrapOpenGL\;FALSE\;\;\;;XKB\;TRUE\;..." (third party; TRUE marks an optional one).
  local line
  while IFS= read -r line; do
    for dep in $(grep -oE 'Qt6[A-Za-z0-9_]+' <<<"$line" | sort -u); do
      check_package "$dep" "$name"
    done
  done < <(cat "${files[@]}" 2>/dev/null | grep -E 'set\(__qt_[A-Za-z0-9_]+_(target|tool)_deps "')
  while IFS= read -r line; do
    line=$(sed -E 's/.*_third_party_deps "//; s/"\).*//; s/\\;/|/g' <<<"$line")
    IFS=';' read -ra entries <<<"$line"
    for e in "${entries[@]}"; do
      IFS='|' read -r dname optional _ <<<"$e"
      if [ -n "$dname" ] && [ "$optional" = "FALSE" ]; then check_package "$dname" "$name"; fi
    done
  done < <(cat "${files[@]}" 2>/dev/null | grep -E 'set\(__qt_[A-Za-z0-9_]+_third_party_deps "')
}

keywords=" REQUIRED QUIET CONFIG MODULE NO_MODULE EXACT GLOBAL NO_POLICY_SCOPE BYPASS_PROVIDER IMPORTED_TARGET NO_CMAKE_PATH_PREFIX "

# Each call as one line: comments dropped, calls joined across lines.
mapfile -t cmake_files < <(find "$root" \( -name build -o -name 'build-*' -o -name .git \) -prune -o \
                             \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print | sort)
calls=$(for f in "${cmake_files[@]}"; do
          sed -E 's/(^|[[:space:]])#.*$//' "$f" | tr '\n' ' ' |
            grep -oiE '(find_package|pkg_check_modules|find_path|find_library|find_program)\([^)]*\)' || true
        done)

while IFS= read -r call; do
  [ -n "$call" ] || continue
  cmd=$(sed -E 's/\(.*//' <<<"$call" | tr 'A-Z' 'a-z')
  read -ra args <<<"$(sed -E 's/^[^(]*\(//; s/\)$//' <<<"$call")"
  case "$cmd" in
    find_package)
      name=${args[0]}
      check_package "$name"
      in_components=0
      for a in "${args[@]:1}"; do
        case "$a" in
          COMPONENTS) in_components=1 ;;
          OPTIONAL_COMPONENTS) in_components=0 ;;
          *) if [ $in_components -eq 1 ] && [[ "$keywords" != *" $a "* ]]; then
               check_package "${name}${a}" "$name"
             fi ;;
        esac
      done ;;
    pkg_check_modules)
      for a in "${args[@]:1}"; do
        [[ "$keywords" == *" $a "* ]] && continue
        mod=$(sed -E 's/[<>=].*//' <<<"$a")
        [ -n "${seen[pc:$mod]:-}" ] && continue
        seen[pc:$mod]=1
        check_file "pkg_check_modules($mod)" "$mod.pc" "/usr/(lib|share)/(.*/)?pkgconfig/$mod\\.pc"
      done ;;
    find_path)
      for a in "${args[@]:1}"; do
        [[ "$keywords" == *" $a "* || "$a" == NAMES ]] && continue
        [[ "$a" == PATHS || "$a" == HINTS || "$a" == PATH_SUFFIXES ]] && break
        [ -n "${seen[h:$a]:-}" ] && continue
        seen[h:$a]=1
        check_file "find_path($a)" "$a" "/usr/include/([a-z0-9_]+-linux-gnu[a-z]*/)?${a//./\\.}"
      done ;;
    find_library|find_program)
      required=0
      for a in "${args[@]}"; do [ "$a" = REQUIRED ] && required=1; done
      # An optional tool (such as ccache) may be absent.
      [ $required -eq 1 ] || continue
      for a in "${args[@]:1}"; do
        [[ "$keywords" == *" $a "* || "$a" == NAMES ]] && continue
        [[ "$a" == PATHS || "$a" == HINTS || "$a" == PATH_SUFFIXES ]] && break
        [ -n "${seen[$cmd:$a]:-}" ] && continue
        seen[$cmd:$a]=1
        if [ "$cmd" = find_library ]; then
          check_file "find_library($a)" "lib$a.so" "/usr/lib/([a-z0-9_]+-linux-gnu[a-z]*/)?lib$a\\.so"
        else
          check_file "find_program($a)" "$a" "/usr/s?bin/$a"
        fi
      done ;;
  esac
done <<<"$calls"

if [ $failures -gt 0 ]; then
  echo "$failures of $checked looked-for files are not brought in by the install list"
  exit 1
fi
echo "all $checked looked-for files come with the install list"
