#!/bin/sh
# An installed vantrel-cli, started from a folder without res/, finds the symbols and data it was installed
# with, and its drawing module. The text commands load no Qt, PROJ or shapelib library, and work without the
# module; without it plot says why it cannot run.
# Usage: installed_cli_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$elsewhere"
QT_QPA_PLATFORM=offscreen "$prefix/bin/vantrel-cli" plot -o plot.png \
  "AAXX 22091 12105 40520 41505 10255 20217 30113 40155 57010 79919 84999="
test -s plot.png
# The chart finds its map data and station table there too.
echo "AAXX 31001 78310 01470 70303 10250 20214 30094 40104 56004 60111 70398 8597/=" |
  QT_QPA_PLATFORM=offscreen "$prefix/bin/vantrel-cli" chart -o chart.png
test -s chart.png
# The meteogram finds its symbols and station table there too: it fails when one cannot be read.
printf '%s\n' "AAXX 17121 15420 01597 62101 10127 20087 39912 40021 58011 69911 70262 83570=" \
  "AAXX 17181 15420 02997 60701 10057 20056 39919 40030 52002 69912 80006=" |
  QT_QPA_PLATFORM=offscreen "$prefix/bin/vantrel-cli" meteogram --station 15420 --date 2023-01 -o meteogram.svg
grep -q 'BUCURESTI BANEASA' meteogram.svg
"$prefix/bin/vantrel-cli" --version | grep -q '^vantrel-cli [0-9]'
if ldd "$prefix/bin/vantrel-cli" | grep -Ei 'qt|proj|shp'; then
  echo "the text commands link the libraries above" >&2
  exit 1
fi
module=$(find "$prefix" -name 'vantrel-cli-draw.so')
test -n "$module"
rm "$module"
"$prefix/bin/vantrel-cli" decode "AAXX 22091 12105 40520" | grep -q '"StationId":12105'
status=0
"$prefix/bin/vantrel-cli" plot -o plot.png "AAXX 22091 12105" 2>error.txt || status=$?
test "$status" -eq 1
grep -q "^vantrel-cli: cannot load the drawing commands: .*vantrel-cli-draw.so" error.txt
echo "installed vantrel-cli plots, charts and meteograms from $elsewhere with the files under $prefix/share/vantrel"
