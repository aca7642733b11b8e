#!/usr/bin/env python3
"""Compares the full reading of a corpus with values other sources agree on.

Usage: compare_peers.py DUMP_TOOL CORPUS [--agreed CSV] [--bufr CSV]

DUMP_TOOL is build/tools/report_dump/vantrel-report-dump, CORPUS one report a line. --agreed takes a CSV
with corpus_line and the section 0/1 columns named below; --bufr a CSV of BUFR values for some lines.
Prints one line per disagreement and a count; exits 1 when there is any.
"""
import argparse
import csv
import json
import subprocess
import sys

KNOTS_PER_MS = 1.9438444924


def num(v):
    return v if isinstance(v, (int, float)) else None


def dump(tool, corpus):
    with open(corpus, "rb") as f:
        out = subprocess.run([tool], stdin=f, capture_output=True, check=True).stdout
    return [json.loads(line) for line in out.decode().splitlines()]


def agreed_view(d):
    """Our values in the agreed table's columns and units."""
    g1 = {g["form"]: g for g in d["groups"] if g["section"] == 1}
    ms = num(d["wind_speed_ms"])
    ind = g1.get("iRixhVV", {}).get("elements", {})
    vis_code = None
    for g in d["groups"]:
        if g["form"] == "iRixhVV" and len(g["text"]) == 5 and g["text"][3:].isdigit():
            vis_code = int(g["text"][3:])
    return {
        "StationId": num(d["station_number"]),
        "SeaLevelPressure": num(d["sea_level_pressure"]),
        "Temperature": num(d["air_temperature"]),
        "DewPoint": num(d["dew_point"]),
        "RelativeHumidity": num(d["relative_humidity"]),
        "WindSpeed": ms * KNOTS_PER_MS if ms is not None else None,
        "WindDirection": num(d["wind_direction"]),
        "PressureChange": num(d["pressure_change_3h"]),
        "TendencyCode": num(d["tendency"]),
        "Precipitation": num(d["precipitation"]),
        "PresentWeather": num(d["present_weather"]),
        "PastWeather1": num(d["past_weather_1"]),
        "PastWeather2": num(d["past_weather_2"]),
        "LowCloud": num(d["low_cloud"]),
        "MiddleCloud": num(d["middle_cloud"]),
        "HighCloud": num(d["high_cloud"]),
        "CloudCover": num(d["total_cloud"]),
        "CloudBaseCode": num(d["cloud_base_code"]),
        "VisibilityCode": vis_code,
    }


def bufr_view(d):
    ms = num(d["wind_speed_ms"])
    return {
        "air_temperature_degC": num(d["air_temperature"]),
        "dewpoint_degC": num(d["dew_point"]),
        "station_pressure_hPa": num(d["station_pressure"]),
        "sea_level_pressure_hPa": num(d["sea_level_pressure"]),
        "standard_isobaric_surface_hPa": num(d["standard_surface"]),
        "geopotential_height_gpm": num(d["geopotential"]),
        "tendency_characteristic_a": num(d["tendency"]),
        "pressure_change_3h_hPa": num(d["pressure_change_3h"]),
        "wind_direction_deg": num(d["wind_direction"]),
        "wind_speed_ms": ms,
        "horizontal_visibility_m": num(d["visibility"]),
        "CL": num(d["low_cloud"]),
        "CM": num(d["middle_cloud"]),
        "CH": num(d["high_cloud"]),
        "precip_1_mm": num(d["precipitation"]),
        "precip_1_period_h": -num(d["precipitation_period"]) if num(d["precipitation_period"]) else None,
        "precip_2_mm": num(d["precipitation_3"]),
        "precip_2_period_h": -num(d["precipitation_3_period"]) if num(d["precipitation_3_period"]) else None,
    }


def same(expected, ours):
    if expected == "":
        return ours is None
    if ours is None:
        return False
    try:
        return abs(float(expected) - float(ours)) < 0.011
    except ValueError:
        return False


def compare(rows, views, columns, label):
    diffs = 0
    for row in rows:
        line = int(row["corpus_line"])
        ours = views[line - 1]
        for col in columns:
            expected = row.get(col, "")
            if expected.startswith("DIFF("):
                continue
            if not same(expected, ours[col]):
                diffs += 1
                print(f"{label} line {line} {col}: expected {expected!r}, ours {ours[col]!r}")
    return diffs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("corpus")
    parser.add_argument("--agreed")
    parser.add_argument("--bufr")
    args = parser.parse_args()
    reports = dump(args.tool, args.corpus)
    diffs = 0
    if args.agreed:
        with open(args.agreed, newline="") as f:
            rows = list(csv.DictReader(f))
        views = [agreed_view(d) for d in reports]
        columns = [c for c in rows[0] if c not in ("corpus_line", "status", "notes", "report")]
        diffs += compare(rows, views, columns, "agreed")
    if args.bufr:
        with open(args.bufr, newline="") as f:
            rows = list(csv.DictReader(f))
        views = [bufr_view(d) for d in reports]
        columns = list(bufr_view(reports[0]).keys())
        diffs += compare(rows, views, columns, "bufr")
    print(f"{diffs} disagreements")
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
