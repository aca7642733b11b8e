#!/bin/sh
# Installs what is needed, then builds and runs every check: the format of the sources, the test suite
# (warnings are errors), the window tests again under Xvfb, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time. `tools/test.sh --quick` makes one build
# and runs its tests only (offscreen).
# FUZZ_SECONDS sets the time per fuzz target (default 60); 0 skips fuzzing.
set -eu
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: tools/test.sh [--quick]" >&2; exit 2 ;;
esac
tools/packages.sh
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
export QT_QPA_PLATFORM=offscreen
# Every test is a process of its own and none shares a file with another: they run on every core.
jobs=$(nproc)

echo "== format"
tools/check_format.sh

echo "== tests"
cmake --preset dev
cmake --build --preset dev
ctest --preset dev --parallel "$jobs"
$quick && { echo "== quick checks passed"; exit 0; }

# The window tests again in a real X server with no window manager, where a window is mapped and exposed in
# its own time and nothing activates it unasked, unlike offscreen. From the source root, as ctest runs them.
echo "== window tests under Xvfb"
for suite in app_tests workbench_tests; do
  xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "build/tests/$suite"
done

echo "== tests under ASan and UBSan"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan --parallel "$jobs"

if [ "$FUZZ_SECONDS" -eq 0 ]; then
  # libFuzzer reads 0 as "no limit"; here it means no fuzzing at all.
  echo "== fuzzing skipped (FUZZ_SECONDS=0)"
else
  echo "== fuzzing, ${FUZZ_SECONDS} s per target"
  cmake --preset fuzz
  cmake --build --preset fuzz
  for target in build-fuzz/fuzz/fuzz_*; do
    name=$(basename "$target")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    "$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -rss_limit_mb=2048 -timeout=10 "$corpus" \
      "fuzz/seeds/$name"
  done
fi
echo "== all checks passed"
