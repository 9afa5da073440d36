#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the program and the tests need
# and the machine lacks. Quiet when everything is present; safe to run again.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config ccache lld mold
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-charts-dev qt6-pdf-dev qt6-multimedia-dev qt6-l10n-tools qt6-translations-l10n
  libzip-dev zipcmp zipmerge ziptool
  libzint-dev libzxing-dev libicu-dev uuid-dev zlib1g-dev libdeflate-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libleveldb-dev
  poppler-utils mupdf-tools qpdf xvfb xauth fontconfig xdotool
  python3 zip unzip
  cups printer-driver-cups-pdf
)

# --list prints the list, one package a line (the install-list check reads it).
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
