#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decode/synop_report.h"
#include "observation/utc_time.h"
#include "report/observation_input.h"

/// How soon an observation arrived after its nominal time, in the classes WDQMS counts its timeliness by.
enum class Timeliness : std::uint8_t {
    Within15Min,  ///< first receipt at most 15 minutes after the nominal time
    Within30Min,  ///< at most 30 minutes
    Within2H,     ///< at most 2 hours
    Late,         ///< more than 2 hours
    Early,        ///< received before its nominal time: a clock or a date is wrong somewhere
    Unknown,      ///< no receipt time is known (a report read from a plain file or standard input)
};

/// The class of a delay in minutes from the nominal time to the first receipt; Unknown without one.
Timeliness TimelinessOf(std::optional<int> delayMinutes);

/// "≤15 min", "≤30 min", "≤2 h", "late", "early", "unknown".
std::string_view TimelinessName(Timeliness timeliness);

/// The hours of the day observations are expected at, from a `--hours` value: a list of hours
/// ("0,3,6,9") or an interval that divides the day from 00 ("3h": 00, 03, ... 21). Sorted, without repeats;
/// nothing for anything else (an hour outside 0 to 23, an empty item, an interval of 0 or over 24 h).
std::optional<std::vector<int>> ParseExpectedHours(std::string_view text);

/// The main synoptic hours, expected when no others are given.
std::vector<int> MainSynopticHours();

/// One group that differs between a report and the version that replaces it.
struct GroupChange {
    enum class Kind : std::uint8_t {
        Changed,   ///< the same group (section and form) with other figures
        Inserted,  ///< only in the newer version
        Removed,   ///< only in the older version
    };
    Kind kind = Kind::Changed;
    std::uint8_t section = 0;
    std::string form;    ///< symbolic form, e.g. "4E'sss"
    std::string before;  ///< the group as the older version gave it; empty when inserted
    std::string after;   ///< as the newer version gives it; empty when removed
    /// What the figures mean that changed, one item per element: "snow depth 13 → 14 cm". Empty when the
    /// elements of the two groups read the same (or the group is inserted or removed).
    std::vector<std::string> valueChanges;

    /// For people: "48013 → 48014 (snow depth 13 → 14 cm)", "added 92447 (929S8S'8, section 3)",
    /// "removed ///// (0FFFF, section 3)".
    std::string Describe() const;
};

/// The groups that differ from `before` to `after`, in text order. Groups are aligned section by section on
/// their symbolic forms, so that a group put in or left out shows as that group alone rather than as a shift
/// of every group after it; among alignments of equal length, the one that pairs identical groups wins.
std::vector<GroupChange> DiffReportGroups(const SynopReport& before, const SynopReport& after);

/// A version of an observation that replaces another: a correction or amendment (CCx, AAx), or a report
/// sent again with other figures without being marked as one.
struct LedgerRevision {
    std::string tag;  ///< "CCA", "AAB"; empty for a report sent again changed
    int version = 0;
    int replaces = 0;         ///< the version it is compared with; 0 when that was not received
    std::string replacesTag;  ///< that version's BBB; empty for the original
    std::optional<UtcTime> receivedAt;
    std::vector<GroupChange> changes;  ///< empty: identical to the version it replaces
    /// "48013 → 48014 (snow depth 13 → 14 cm); ..." or "identical to its original".
    std::string Summary() const;
};

/// How a station stands at one expected time.
enum class LedgerStatus : std::uint8_t {
    Received,  ///< an observation came
    Nil,       ///< only a NIL report came: the station said it had no observation
    Missing,   ///< nothing came
};

/// "received", "NIL", "missing".
std::string_view LedgerStatusName(LedgerStatus status);

/// One station at one expected time.
struct LedgerEntry {
    std::string station;
    UtcTime time{};
    LedgerStatus status = LedgerStatus::Missing;
    std::optional<UtcTime> firstReceipt;
    std::optional<int> delayMinutes;  ///< from `time` to firstReceipt
    Timeliness timeliness = Timeliness::Unknown;
    int receipts = 0;                         ///< reports received for it, every version and repeat counted
    int duplicates = 0;                       ///< of them, exact repeats of an earlier version
    std::vector<LedgerRevision> corrections;  ///< CCx and AAx, in order of their versions
    std::vector<LedgerRevision> resent;       ///< sent again changed, not marked as a correction
};

/// How often groups of one form were found suspicious or invalid at a station, or could not be placed.
struct FormFaults {
    std::string form;  ///< "?" for groups placed nowhere
    int suspicious = 0;
    int invalid = 0;
    int notPlaced = 0;
    int total() const { return suspicious + invalid + notPlaced; }
};

/// The faults of one station's observations, counted on the version of each that stands.
struct StationFaults {
    std::string station;
    int observations = 0;           ///< observations counted
    std::vector<FormFaults> forms;  ///< the forms with a fault, most faults first
};

/// What to build a ledger over.
struct LedgerPlan {
    std::vector<int> hours = MainSynopticHours();  ///< expected hours of the day
    std::optional<UtcTime> from;        ///< first time considered; without it the first observation time seen
    std::optional<UtcTime> to;          ///< last time considered; without it the last observation time seen
    std::vector<std::string> stations;  ///< the stations expected; without any, every station seen
};

/// The network's ledger: for each station and expected time, what came and when, and what changed.
struct NetworkLedger {
    std::optional<UtcTime> from;  ///< the period, when there is one
    std::optional<UtcTime> to;
    std::vector<int> hours;
    std::vector<std::string> stations;  ///< in order of their identifiers
    std::vector<UtcTime> times;         ///< the expected times, in order
    /// One per station and time, station by station: entries[s * times.size() + t].
    std::vector<LedgerEntry> entries;
    std::vector<StationFaults> faults;  ///< per station with an observation in the period
    /// Observations in the period at a time the schedule does not expect (or without a time).
    int unscheduled = 0;
    /// The period held more expected times than a ledger keeps; `times` ends early.
    bool timesCut = false;

    const LedgerEntry& At(std::size_t station, std::size_t time) const {
        return entries[station * times.size() + time];
    }
};

/// The counts of a ledger's summary.
struct LedgerSummary {
    int stations = 0;
    int expected = 0;
    int received = 0;
    int nil = 0;
    int missing = 0;
    int receivedMoreThanOnce = 0;
    int duplicates = 0;
    int corrections = 0;  ///< CCx and AAx versions
    int identicalCorrections = 0;
    int resent = 0;               ///< reports sent again changed without a BBB
    std::vector<int> timeliness;  ///< received entries per Timeliness, indexed by its value
    std::optional<int> medianDelayMinutes;
};

/// Builds the ledger of `observations`, whose versions were resolved together (ResolveVersions).
NetworkLedger BuildNetworkLedger(std::span<const Observation> observations, const LedgerPlan& plan);

/// Counts the ledger's entries.
LedgerSummary SummariseLedger(const NetworkLedger& ledger);
