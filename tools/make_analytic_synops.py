#!/usr/bin/env python3
"""Writes a bulletin of synthetic SYNOP reports: an analytic weather situation sampled at the real positions
of the WMO stations of one block, for showing and testing the chart's analysis.

Usage: make_analytic_synops.py STATIONS_TSV [--block 10] [-o OUT]

STATIONS_TSV is data/stations.tsv. Every station of the block gets one land report (AAXX, day 17, 12 UTC)
with 4PPPP from the pressure field below and the other groups made to fit it: a wind blowing along the
isobars, backed towards the low as friction does, temperature and dew point from smooth fields and the
station's height, station pressure 3P0P0P0P0 reduced to that height, the 3-hour tendency 5appp, and cloud,
weather and precipitation that thicken towards the low. Nothing here is observed: the data are made up.

The pressure field, hPa, over x east and y north in km from 10.5 E, 51 N (an equidistant plane near
enough for one country):
    1012 - 16 exp(-d_low^2 / 280^2) + 14 exp(-d_high^2 / 300^2) + 0.004 x
with the low at 8.4 E, 53.0 N and the high at 11.3 E, 49.6 N.
"""
import argparse
import csv
import math
import sys

EARTH_KM = 6371.0
LON0, LAT0 = 10.5, 51.0
LOW = (8.4, 53.0, -16.0, 280.0)
HIGH = (11.3, 49.6, 14.0, 300.0)
GRADIENT_HPA_PER_KM = 0.004
# The tendency: falling ahead of the low, rising behind it and near the high.
FALL = (10.5, 54.0, -3.2, 260.0)
RISE = (6.0, 51.5, 1.8, 240.0)


def plane(lon, lat):
    x = EARTH_KM * math.radians(lon - LON0) * math.cos(math.radians(LAT0))
    y = EARTH_KM * math.radians(lat - LAT0)
    return x, y


def bump(x, y, centre):
    cx, cy = plane(centre[0], centre[1])
    return centre[2] * math.exp(-((x - cx) ** 2 + (y - cy) ** 2) / centre[3] ** 2)


def pressure(x, y):
    return 1012.0 + bump(x, y, LOW) + bump(x, y, HIGH) + GRADIENT_HPA_PER_KM * x


def tendency(x, y):
    return bump(x, y, FALL) + bump(x, y, RISE)


def wetness(x, y):
    cx, cy = plane(LOW[0], LOW[1])
    return math.exp(-((x - cx) ** 2 + (y - cy) ** 2) / 350.0 ** 2)


def wind(x, y, lat):
    """Direction (degrees, whence) and speed (m/s) of a surface wind from the pressure gradient."""
    h = 1.0
    dpdx = (pressure(x + h, y) - pressure(x - h, y)) / (2 * h) * 100 / 1000  # Pa per metre
    dpdy = (pressure(x, y + h) - pressure(x, y - h)) / (2 * h) * 100 / 1000
    f = 2 * 7.292e-5 * math.sin(math.radians(lat))
    rho = 1.25
    u = -dpdy / (rho * f)
    v = dpdx / (rho * f)
    # Friction: two thirds of the geostrophic speed, turned 25 degrees towards the low pressure.
    turn = math.radians(25)
    u, v = (u * math.cos(turn) - v * math.sin(turn)) * 0.66, (u * math.sin(turn) + v * math.cos(turn)) * 0.66
    speed = math.hypot(u, v)
    whence = (math.degrees(math.atan2(-u, -v)) + 360) % 360
    return whence, speed


def signed(value):
    """sn and three figures of tenths: 1 for below zero."""
    tenths = round(abs(value) * 10)
    return ("1" if value < 0 and tenths else "0") + "%03d" % tenths


def report(index, lat, lon, elevation):
    x, y = plane(lon, lat)
    p = pressure(x, y)
    wet = wetness(x, y)
    temp = 13.0 - 0.9 * (lat - 47.0) + 0.1 * (lon - 6.0) - 0.0065 * elevation
    dew = temp - (1.0 + 6.0 * (1.0 - wet))
    station_p = p * math.exp(-elevation / (29.27 * (temp + 273.15)))
    change = tendency(x, y)
    whence, speed = wind(x, y, lat)

    raining = wet > 0.7
    cover = 8 if raining else max(1, min(7, round(1 + 7 * wet)))
    ir = 1 if raining else 3  # 3: no precipitation, group 6 left out
    ix = 1 if raining else 2  # 2: no weather to report, group 7 left out
    base = 3 if raining else 5
    visibility = 20 if raining else 80
    if round(speed) == 0:
        dd_ff = "%d0000" % cover
    else:
        dd = round(whence / 10) or 36
        dd_ff = "%d%02d%02d" % (cover, dd, min(99, round(speed)))
    a = 4 if round(abs(change) * 10) == 0 else (2 if change > 0 else 7)
    groups = [
        "%05d" % index,
        "%d%d%d%02d" % (ir, ix, base, visibility),
        dd_ff,
        "1" + signed(temp),
        "2" + signed(dew),
        "3%04d" % (round(station_p * 10) % 10000),
        "4%04d" % (round(p * 10) % 10000),
        "5%d%03d" % (a, round(abs(change) * 10)),
    ]
    if raining:
        groups.append("60041")  # 4 mm in the last 6 hours
        groups.append("76166")  # continuous slight rain, rain in the past hours
        groups.append("8772/")  # low fractus of bad weather under nimbostratus
    elif cover <= 2:
        groups.append("81100")
    else:
        groups.append("8%d501" % min(cover, 4))
    return " ".join(groups) + "="


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("stations")
    parser.add_argument("--block", default="10", help="the WMO block, two figures (default 10, Germany)")
    parser.add_argument("-o", "--output", help="the bulletin file (default: standard output)")
    args = parser.parse_args()

    lines = ["SMDL01 EDZW 171200", "", "AAXX 17121", ""]
    with open(args.stations, newline="", encoding="utf-8") as table:
        for row in csv.DictReader(table, delimiter="\t"):
            if not row["index"].startswith(args.block) or len(row["index"]) != 5:
                continue
            elevation = float(row["elevation"]) if row["elevation"].strip() else 0.0
            lines.append(report(int(row["index"]), float(row["latitude"]), float(row["longitude"]), elevation))
    text = "\n".join(lines) + "\n"
    if args.output:
        with open(args.output, "w", encoding="ascii", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
