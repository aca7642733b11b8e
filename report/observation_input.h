#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "decode/bulletin_reader.h"
#include "decode/synop_report.h"
#include "observation/observation_date.h"
#include "observation/observation_versions.h"

/// One report read as an observation: where it came from, its full reading and its version.
struct Observation {
    BulletinReport source;
    /// The full reading; a NIL report's holds section 0 alone (the station and time).
    SynopReport report;
    ObservationVersion version;
};

/// The identity, time, receipt and revision of one report: the station it names, its day and hour dated
/// by the archive stamp, the receipt time of its file (from the WMO file name) or `context`, and the BBB of
/// its bulletin's heading. `order` is its place in the input. The version numbers are left for
/// ResolveVersions.
ObservationVersion ObservationVersionOf(const BulletinReport& source, const SynopReport& report,
                                        const DateContext& context, std::uint64_t order);

/// Which observations a command wants. Empty parts select everything.
struct ObservationQuery {
    std::vector<std::string> stations;  ///< IIiii or call signs, as reports give them
    std::optional<UtcTime> from;        ///< observed at or after
    std::optional<UtcTime> to;          ///< observed at or before
    std::optional<UtcTime> time;        ///< observed at exactly this time
    /// Whether an observation of this station and time is wanted. One without a time is wanted only when
    /// no time is asked for.
    bool Wants(std::string_view station, const std::optional<UtcTime>& observedAt) const;
};

/// Keeps the observations the query wants, in their order. Their versions are not changed: resolve them
/// before, over everything read.
void KeepWanted(std::vector<Observation>& observations, const ObservationQuery& query);

/// What ReadObservations found.
struct ObservationReading {
    bool allRead = true;  ///< every input could be read, and some input held a report
    std::vector<Observation> observations;
};

/// Gives `report` the position its binary message carried (source.carriedPosition) where its text gave
/// none, as a land report's never does: latitudeDeg, longitudeDeg and, when the message gave it, elevationM.
void TakeCarriedPosition(const BulletinReport& source, SynopReport& report);

/// What ForEachObservation hands on for each report: the report as read, its full reading (with
/// TakeCarriedPosition; a NIL report's holds section 0 alone) and its version, not yet resolved. The reading
/// is reused for the next report: take what is needed of it before returning.
using ObservationTaker =
    std::function<void(const BulletinReport& source, const SynopReport& report, ObservationVersion version)>;

/// Reads every report of the inputs as ReadReports does (the same messages on `err` after `prefix`), reads
/// each in full and hands it to `take`, keeping none of them, so that a caller keeps only what it needs of
/// each. Versions are numbered in input order (`order`) and left for ResolveVersions. `context` gives the
/// month where a file name gives none. Returns whether every input could be read and some held a report.
bool ForEachObservation(const std::vector<std::string>& inputs, std::istream& in, std::string_view prefix,
                        std::ostream& err, const DateContext& context, const ObservationTaker& take);

/// Reads every report of the inputs as ReadReports does (the same messages on `err` after `prefix`), reads
/// each in full (with TakeCarriedPosition) and resolves the versions of all of them together. `context` gives
/// the month where a file name gives none; its fileReceipt is not used.
ObservationReading ReadObservations(const std::vector<std::string>& inputs, std::istream& in,
                                    std::string_view prefix, std::ostream& err, const DateContext& context);
