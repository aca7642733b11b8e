#!/bin/sh
# Installs what is needed, builds the program and opens its window from the project folder, where res/ is.
set -eu
cd "$(dirname "$0")/.."
tools/packages.sh
cmake --preset dev
cmake --build --preset dev --target vantrel vantrel-cli
exec build/app/vantrel
