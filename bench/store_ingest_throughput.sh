#!/bin/bash
# Reports per second of `vantrel-cli ingest` end to end, into a new store: a folder of many small bulletin
# files as a GTS feed delivers them (SMALL_FILES files of 25 reports), then a few big files (BIG_FILES files
# of 5 000 reports, one of them gzip). The reports are the real ones of tests/data/real_synops.txt under
# station numbers of their own, so that each file holds different stations and times.
# Usage, from the project folder: bench/store_ingest_throughput.sh [path/to/vantrel-cli]
# Build it in Release first: cmake --preset release && cmake --build build-release --target vantrel-cli
set -eu
cli=${1:-build-release/cli/vantrel-cli}
smallFiles=${SMALL_FILES:-2000}
bigFiles=${BIG_FILES:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# bulletins FOLDER FILES REPORTS: FILES bulletin files of REPORTS reports each. File f holds the stations
# of block f % 80 at the three-hourly time f / 80 from 2023-01-01, with a WMO file name that dates it.
bulletins() {
  mkdir -p "$1"
  awk -v folder="$1" -v files="$2" -v per="$3" '
    { sub(/^AAXX [0-9]+ [0-9]+ /, ""); body[NR] = $0 }
    END {
      for (f = 0; f < files; f++) {
        t = int(f / 80); day = 1 + int(t / 8); hour = (t % 8) * 3
        name = sprintf("%s/A_SMXX%02dTEST%02d%02d00_C_TEST_202301%02d%02d0500_%08d.txt", folder, f % 100, day,
                       hour, day, hour, f)
        printf "\001\r\r\n%03d\r\r\nSMXX%02d TEST %02d%02d00\r\r\nAAXX %02d%02d1\r\r\n", f % 1000, f % 100, day,
               hour, day, hour > name
        for (i = 0; i < per; i++)
          printf "%05d %s\r\r\n", 10000 + ((f % 80) * per + i) % 80000, body[(f * per + i) % NR + 1] > name
        printf "\r\r\n\003" > name
        close(name)
      }
    }' tests/data/real_synops.txt
}

bulletins "$work/small" "$smallFiles" 25
bulletins "$work/big" "$bigFiles" 5000
gzip "$(find "$work/big" -type f | sort | head -n 1)"

# Wall and processor seconds and the largest resident size of one ingest into a new store, and the size of
# the store. The reports are counted as the summary line gives them ("2000 files: 47159 reports, ...").
measure() {
  local label=$1 folder=$2 count
  rm -f "$work/store.sqlite"*
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$cli" ingest --store "$work/store.sqlite" "$folder" > "$work/out"
  count=$(tail -n 1 "$work/out" | awk '{ print $3 }')
  read -r wall user system rss < "$work/time"
  awk -v l="$label" -v n="$count" -v w="$wall" -v u="$user" -v s="$system" -v m="$rss" 'BEGIN {
    printf "%-6s %8.0f reports/s wall, %8.0f reports/s processor  (%d reports, %.2f s wall, %.2f s processor, %.0f MB max resident)\n",
           l, n / w, n / (u + s), n, w, u + s, m / 1024 }'
  awk -v n="$count" -v b="$(stat -c %s "$work/store.sqlite")" \
    'BEGIN { printf "       store: %.0f MB per million reports\n", b / n }'
}

measure small "$work/small"
measure big "$work/big"
