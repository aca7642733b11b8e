#!/bin/sh
# Fails when a C++ file of the tree does not follow .clang-format; `clang-format -i FILE` mends one.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
  echo "check_format: the files above do not follow .clang-format (run: clang-format -i FILE)" >&2
  exit 1
fi
