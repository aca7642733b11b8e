#!/bin/sh
# Installs the Debian packages that building, running and testing need. Run as root, or with sudo at hand.
set -eu
PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev clang-format \
  qt6-base-dev qt6-svg-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libproj-dev libshp-dev zlib1g-dev libpng-dev libsqlite3-dev \
  libeccodes-dev libeccodes-data libeccodes-tools \
  fonts-wine fonts-dejavu-core xvfb xauth locales"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
