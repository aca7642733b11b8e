#!/bin/sh
# Installs what is needed, builds the program and opens its window from the project folder, where res/ is.
set -eu
cd "$(dirname "$0")/.."
tools/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target vantrel vantrel-cli
exec build/app/vantrel
