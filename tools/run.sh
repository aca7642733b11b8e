#!/bin/sh
# Installs what is needed, builds the program and opens its window from the project folder, where res/ is.
set -eu
cd "$(dirname "$0")/.."
tools/packages.sh
# Without warnings as errors: a newer compiler's new warnings must not stop someone who only wants to run it.
cmake --preset dev -DVANTREL_WERROR=OFF
cmake --build --preset dev --target vantrel vantrel-cli
exec build/app/vantrel
