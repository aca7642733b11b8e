#!/bin/bash
# Reports per second of the command-line tool end to end, one process on one core: `decode` of many
# reports from standard input, and `plot` of a batch to PNG, SVG and BMP files.
# Usage, from the project folder (where res/ is): bench/cli_throughput.sh [path/to/vantrel-cli]
# Build it in Release first: cmake --preset release && cmake --build --preset release
set -eu
cli=${1:-build-release/cli/vantrel-cli}
decodeCount=${DECODE_REPORTS:-500000}
plotCount=${PLOT_REPORTS:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Real reports of several shapes, repeated to the counts wanted.
repeat() {
  awk 1 fuzz/seeds/fuzz_decode/*.txt | grep '^AAXX' |
    awk -v n="$1" '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }'
}
repeat "$decodeCount" > "$work/decode.txt"
repeat "$plotCount" > "$work/plot.txt"

# Wall and processor seconds of a command. On a busy machine the processor time (user + system) is the
# fairer measure of the tool itself; on an idle one the two agree.
TIMEFORMAT='%R %U %S'
measure() {
  local label=$1 count=$2
  shift 2
  local times
  times=$( { time "$@" > /dev/null; } 2>&1 )
  read -r wall user system <<< "$times"
  awk -v l="$label" -v n="$count" -v w="$wall" -v c="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    'BEGIN { printf "%-10s %9.0f reports/s wall, %9.0f reports/s processor  (%d reports, %.2f s wall, %.2f s processor)\n", l, n / w, n / c, n, w, c }'
}

measure decode "$decodeCount" sh -c "taskset -c 0 '$cli' decode < '$work/decode.txt' > '$work/decode.jsonl'"
for format in png svg bmp; do
  mkdir -p "$work/$format"
  measure "plot $format" "$plotCount" sh -c "taskset -c 0 '$cli' plot -o '$work/$format/%d.$format' < '$work/plot.txt'"
  rm -rf "$work/$format"
done
