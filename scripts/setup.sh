#!/bin/sh
# Installs what building and testing Tavrelo needs, from Debian's packages and npm. Installs only
# what is missing, so a second run is quick. Needs root (or sudo) for apt-get.
#   scripts/setup.sh            what building and running the register needs
#   scripts/setup.sh --windows  and the cross-compiler for Plim.exe
#   scripts/setup.sh --tests    and both, with what the tests need besides (wine among them)
#   scripts/setup.sh --fuzz     what the tests need, and clang for the fuzz targets (scripts/fuzz.sh)
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make pkg-config libboost-dev nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev
  chromium fonts-noto-color-emoji"
windows="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev"
if [ "${1:-}" = "--windows" ]; then
  packages="$packages $windows"
fi
if [ "${1:-}" = "--tests" ] || [ "${1:-}" = "--fuzz" ]; then
  packages="$packages libgtest-dev nodejs npm iproute2 util-linux poppler-utils python3 python3-docx
    unzip libxml2-utils libxml2-dev libreoffice-writer-nogui libreoffice-calc-nogui
    $windows googletest wine wine64 icoutils clang-format"
fi
if [ "${1:-}" = "--fuzz" ]; then
  packages="$packages libxml2-dev clang"
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
# A node that is already there (a newer one than Debian's) serves as it is.
if command -v node >/dev/null 2>&1; then
  missing=$(echo "$missing" | tr ' ' '\n' | grep -v -x -e nodejs -e npm | tr '\n' ' ')
fi

if [ -n "$(echo "$missing" | tr -d ' ')" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

# npm ci starts node_modules afresh: only when package-lock.json differs from the one it was last
# made from, whose copy it keeps.
if [ "${1:-}" = "--tests" ] && ! cmp -s package-lock.json node_modules/.made-from-lock; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.made-from-lock
fi
