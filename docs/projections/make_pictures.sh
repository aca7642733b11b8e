#!/bin/sh
# Draws the projection pictures of README.md from made-up reports at real station positions
# (docs/projections/reports_at_stations.py). Run from the project folder after a build.
set -e
cli=build/cli/vantrel-cli
dir=docs/projections
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 $dir/reports_at_stations.py -180 180 -60 80 250 > "$tmp/world.txt"
python3 $dir/reports_at_stations.py -20 150 -10 80 250 > "$tmp/eurasia.txt"
python3 $dir/reports_at_stations.py 150 -150 35 75 > "$tmp/bering.txt"
python3 $dir/reports_at_stations.py -180 180 -90 -50 > "$tmp/antarctica.txt"
$cli chart --date 2023-01 --proj '+proj=robin' --area -180,180,-90,90 -o $dir/robinson-world.png "$tmp/world.txt"
$cli chart --date 2023-01 --proj '+proj=ortho +lon_0=60 +lat_0=50' --area -180,180,-90,90 \
  -o $dir/orthographic-60e-50n.png "$tmp/eurasia.txt"
$cli chart --date 2023-01 --proj EPSG:3857 --area 160,-160,40,70 -o $dir/mercator-across-180.png "$tmp/bering.txt"
$cli chart --date 2023-01 --proj '+proj=stere +lat_0=-90 +lat_ts=-71 +ellps=WGS84' --area -180,180,-90,-50 \
  -o $dir/south-polar.png "$tmp/antarctica.txt"
