#!/usr/bin/env python3
"""Writes one made-up SYNOP report per station of data/stations.tsv inside a box, for the projection
pictures: real positions, plausible values, day 17 12 UTC.

Usage: reports_at_stations.py WEST EAST SOUTH NORTH [MOST] > reports.txt  (west above east crosses 180)
"""
import random
import sys

west, east, south, north = (float(v) for v in sys.argv[1:5])
most = int(sys.argv[5]) if len(sys.argv) > 5 else 400
random.seed(17)


def inside(lon, lat):
    if not south <= lat <= north:
        return False
    return west <= lon <= east if west <= east else lon >= west or lon <= east


rows = []
with open("data/stations.tsv", encoding="utf-8") as table:
    next(table)
    for line in table:
        index, lat, lon = line.split("\t")[:3]
        if inside(float(lon), float(lat)):
            rows.append(index)
random.shuffle(rows)
for index in rows[:most]:
    cloud = random.randint(0, 8)
    direction = random.randint(1, 36) * 10
    speed = random.randint(2, 30)
    temperature = random.randint(-300, 150)
    sign = 1 if temperature < 0 else 0
    pressure = random.randint(9900, 10350) % 10000
    print(f"AAXX 17121 {index} 41/98 {cloud}{direction // 10:02d}{speed:02d} "
          f"1{sign}{abs(temperature):03d} 4{pressure:04d}=")
