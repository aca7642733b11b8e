#!/usr/bin/env python3
"""Compares the full reading of a corpus with values other sources agree on.

Usage: compare_peers.py VANTREL_CLI CORPUS [--agreed CSV] [--bufr CSV]

VANTREL_CLI is build/cli/vantrel-cli, whose `parse` gives the full reading (docs/parse-output.md); CORPUS
holds one report a line. --agreed takes a CSV with corpus_line and the section 0/1 columns named below;
--bufr a CSV of BUFR values for some lines. Prints one line per disagreement and a count; exits 1 when there
is any.
"""
import argparse
import csv
import json
import subprocess
import sys

KNOTS_PER_MS = 1.9438444924


def num(v):
    return v if isinstance(v, (int, float)) else None


def parse(tool, corpus):
    """The full reading of each report, by the corpus line it starts on."""
    out = subprocess.run([tool, "parse", corpus], capture_output=True, check=True).stdout
    reports = [json.loads(line) for line in out.decode().splitlines()]
    return {d["source"]["line"]: d for d in reports}


def agreed_view(d):
    """Our values in the agreed table's columns and units."""
    s0 = d.get("section0") or {}
    v = d.get("values") or {}
    ms = num(v.get("wind_speed"))
    vis_code = None
    for g in d.get("groups", []):
        if g["form"] == "iRixhVV" and len(g["text"]) == 5 and g["text"][3:].isdigit():
            vis_code = int(g["text"][3:])
    return {
        "StationId": num(s0.get("station_number")),
        "SeaLevelPressure": num(v.get("sea_level_pressure")),
        "Temperature": num(v.get("air_temperature")),
        "DewPoint": num(v.get("dew_point")),
        "RelativeHumidity": num(v.get("relative_humidity")),
        "WindSpeed": ms * KNOTS_PER_MS if ms is not None else None,
        "WindDirection": num(v.get("wind_direction")),
        "PressureChange": num(v.get("pressure_change_3h")),
        "TendencyCode": num(v.get("pressure_tendency")),
        "Precipitation": num(v.get("precipitation_section1")),
        "PresentWeather": num(v.get("present_weather")),
        "PastWeather1": num(v.get("past_weather_1")),
        "PastWeather2": num(v.get("past_weather_2")),
        "LowCloud": num(v.get("low_cloud")),
        "MiddleCloud": num(v.get("middle_cloud")),
        "HighCloud": num(v.get("high_cloud")),
        "CloudCover": num(v.get("total_cloud")),
        "CloudBaseCode": num(v.get("cloud_base_code")),
        "VisibilityCode": vis_code,
    }


def period(hours):
    """Hours before the observation, negative as BUFR gives them."""
    return -hours if hours else None


def bufr_view(d):
    v = d.get("values") or {}
    return {
        "air_temperature_degC": num(v.get("air_temperature")),
        "dewpoint_degC": num(v.get("dew_point")),
        "station_pressure_hPa": num(v.get("station_pressure")),
        "sea_level_pressure_hPa": num(v.get("sea_level_pressure")),
        "standard_isobaric_surface_hPa": num(v.get("standard_isobaric_surface")),
        "geopotential_height_gpm": num(v.get("geopotential_height")),
        "tendency_characteristic_a": num(v.get("pressure_tendency")),
        "pressure_change_3h_hPa": num(v.get("pressure_change_3h")),
        "wind_direction_deg": num(v.get("wind_direction")),
        "wind_speed_ms": num(v.get("wind_speed")),
        "horizontal_visibility_m": num(v.get("visibility")),
        "CL": num(v.get("low_cloud")),
        "CM": num(v.get("middle_cloud")),
        "CH": num(v.get("high_cloud")),
        "precip_1_mm": num(v.get("precipitation_section1")),
        "precip_1_period_h": period(num(v.get("precipitation_section1_period"))),
        "precip_2_mm": num(v.get("precipitation_section3")),
        "precip_2_period_h": period(num(v.get("precipitation_section3_period"))),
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


def compare(rows, view, reports, columns, label):
    diffs = 0
    for row in rows:
        line = int(row["corpus_line"])
        ours = view(reports.get(line, {}))  # a line without a report gives no values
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
    reports = parse(args.tool, args.corpus)
    diffs = 0
    if args.agreed:
        with open(args.agreed, newline="") as f:
            rows = list(csv.DictReader(f))
        columns = [c for c in rows[0] if c not in ("corpus_line", "status", "notes", "report")]
        diffs += compare(rows, agreed_view, reports, columns, "agreed")
    if args.bufr:
        with open(args.bufr, newline="") as f:
            rows = list(csv.DictReader(f))
        columns = list(bufr_view({}).keys())
        diffs += compare(rows, bufr_view, reports, columns, "bufr")
    print(f"{diffs} disagreements")
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
