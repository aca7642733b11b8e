#pragma once

#include <string>

#include "decode/bulletin_reader.h"
#include "decode/synop_report.h"
#include "observation/observation_versions.h"
#include "observation/station_table.h"

/// What a report is as an observation, for the writers: its full time, receipt and version, and the station
/// table's row for a land station. Either part may be null.
struct ObservationFacts {
    const ObservationVersion* version = nullptr;
    const StationPosition* station = nullptr;
};

/// Version of the `parse` output; docs/parse-output.md describes it. A change that could break a script
/// (a key renamed or removed, a meaning changed) gives a new version; new keys do not.
inline constexpr int kParseSchemaVersion = 2;

/// One report as one line of JSON (the `parse` output): where it came from, its text and form, section 0,
/// the common values, every group with its diagnosis and elements, and the verdict. `report` is null for a
/// NIL report, which is listed but not decoded. With `facts`, the observation's keys follow the source's:
/// observed_at, received_at, correction, version, supersedes, superseded_by, duplicate_of, current, and the
/// station's latitude, longitude, elevation and name.
void AppendReportJson(std::string& out, const BulletinReport& source, const SynopReport* report,
                      const ObservationFacts* facts = nullptr);

/// The header line of the CSV form of `parse`: a fixed set of columns for the common values, then those of
/// the observation (observed_at ... current, elevation, name).
void AppendReportCsvHeader(std::string& out);
/// One report as one CSV row under that header. An absent value is an empty field, a value the report gives
/// as not reported ('/') is "/". A land station's latitude and longitude come from `facts`' station.
void AppendReportCsvRow(std::string& out, const BulletinReport& source, const SynopReport* report,
                        const ObservationFacts* facts = nullptr);

/// One report for people (the `explain` output): a heading line, then each group beside its meaning, values,
/// units and diagnosis.
/// With `facts`, the heading line also gives the observation's time and version ("observed 2023-01-17 12:00
/// UTC, version 3 of 3: CCB, current").
void AppendExplanation(std::string& out, const BulletinReport& source, const SynopReport* report,
                       const ObservationFacts* facts = nullptr);
