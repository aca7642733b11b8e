#!/usr/bin/env python3
"""Writes COUNT SYNOP ship reports (FM 13) in GTS bulletins, for measuring `vantrel-cli chart` end to end.

Each report comes from its own call sign, so every one is a station of its own on the chart, at a point
near a station of data/stations.tsv (within half a degree), with every value of a ship's main groups.
The reports are spread over TIMES main synoptic hours of 17 January (12 UTC first). The same arguments
always give the same file.

    bench/make_chart_reports.py COUNT OUT [TIMES]
"""

import random
import sys
from pathlib import Path

REPORTS_PER_BULLETIN = 100
HOURS = (12, 6, 0, 18)


def call_sign(number):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    text = ""
    for _ in range(6):
        number, digit = divmod(number, len(letters))
        text = letters[digit] + text
    return "V" + text


def signed(value):
    return ("1" if value < 0 else "0") + "%03d" % round(abs(value) * 10)


def report(random_, number, latitude, longitude, hour):
    latitude = max(-90.0, min(90.0, latitude + random_.uniform(-0.5, 0.5)))
    longitude = max(-180.0, min(180.0, longitude + random_.uniform(-0.5, 0.5)))
    quadrant = (1 if longitude >= 0 else 7) if latitude >= 0 else (3 if longitude >= 0 else 5)
    temperature = random_.uniform(-20, 35)
    dew_point = temperature - random_.uniform(0, 10)
    pressure = random_.uniform(990, 1035)
    change = random_.uniform(-5, 5)
    groups = [
        call_sign(number),
        "17%02d4" % hour,
        "99%03d" % round(abs(latitude) * 10),
        "%d%04d" % (quadrant, round(abs(longitude) * 10)),
        "41%d%02d" % (random_.randint(0, 9), random_.randint(90, 99)),
        "%d%02d%02d" % (random_.randint(0, 8), random_.randint(1, 36), random_.randint(0, 60)),
        "1" + signed(temperature),
        "2" + signed(dew_point),
        "4%04d" % (round(pressure * 10) % 10000),
        "5%d%03d" % (random_.randint(0, 8), round(abs(change) * 10)),
        "7%02d%d%d" % (random_.randint(0, 99), random_.randint(0, 9), random_.randint(0, 9)),
        "8%d%d%d%d" % tuple(random_.randint(0, 8 if i == 0 else 9) for i in range(4)),
    ]
    return " ".join(groups) + "="


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    count = int(sys.argv[1])
    times = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    table = Path(__file__).resolve().parent.parent / "data" / "stations.tsv"
    positions = []
    for line in table.read_text(encoding="utf-8").splitlines()[1:]:
        fields = line.split("\t")
        positions.append((float(fields[1]), float(fields[2])))
    random_ = random.Random(20261218)
    with open(sys.argv[2], "w", encoding="ascii") as out:
        for first in range(0, count, REPORTS_PER_BULLETIN):
            hour = HOURS[(first // REPORTS_PER_BULLETIN) % times]
            out.write("ZCZC %03d\r\r\nSMVX%02d VANT 17%02d00\r\r\nBBXX\r\r\n" % (first // 100 % 1000, first // 100 % 100, hour))
            for number in range(first, min(count, first + REPORTS_PER_BULLETIN)):
                latitude, longitude = random_.choice(positions)
                out.write(report(random_, number, latitude, longitude, hour) + "\r\r\n")
            out.write("\r\r\nNNNN\r\r\n")


if __name__ == "__main__":
    main()
