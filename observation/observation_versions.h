#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "observation/utc_time.h"

/// What a bulletin's BBB says of the reports it carries (WMO's Manual on the GTS).
enum class BulletinRevision : std::uint8_t {
    Original,   ///< no BBB
    Delayed,    ///< RRx: sent after its time, or in addition; an observation like any other
    Corrected,  ///< CCx: corrects reports sent before
    Amended,    ///< AAx: amends reports sent before
};

/// A BBB indicator read: its kind and letter ('A' is the first).
struct RevisionTag {
    BulletinRevision kind = BulletinRevision::Original;
    char letter = 0;  ///< 'A' to 'Z' for RRx, CCx, AAx; 0 for an original
    bool operator==(const RevisionTag&) const = default;
    /// "CCA", "RRB", "" for an original.
    std::string text() const;
};

/// The tag of a heading's BBB ("CCA", "RRB", "AAA", "" or anything else, which reads as an original:
/// segmented bulletins' Pxx are one bulletin in several parts).
RevisionTag RevisionTagOf(std::string_view bbb);

/// One report as a version of an observation: a station at a time. ResolveVersions reads the identity,
/// receipt and revision of each, and fills in how the versions of one observation stand to each other.
struct ObservationVersion {
    std::string station;                ///< IIiii, or a ship's or mobile station's call sign
    std::optional<UtcTime> observedAt;  ///< without it, a report is an observation of its own
    std::optional<UtcTime> receivedAt;
    RevisionTag revision;
    bool nil = false;
    std::uint64_t textHash = 0;  ///< ReportTextHash of the report's text: equal texts, equal reports
    std::uint64_t order = 0;     ///< place in the input; ties of receipt go by it

    // What ResolveVersions gives. Versions are numbered from 1 in order of receipt (receipt time, then
    // order; those without a receipt time after those with one); 0 is none.
    int version = 0;
    int supersedes = 0;    ///< the version this one replaces
    int supersededBy = 0;  ///< the version that replaces this one
    int duplicateOf = 0;   ///< the earlier version this one repeats word for word (same revision)
    bool current = false;  ///< the version that stands: the latest correction or amendment, else the original
};

/// A 64-bit hash of a report text (FNV-1a): the store keeps it, and versions compare by it.
std::uint64_t ReportTextHash(std::string_view text);

/// Sorts out the versions of each observation, whatever order they come in:
/// - versions are numbered in order of receipt;
/// - a version with the same text and revision as an earlier one is its duplicate and stands for nothing;
/// - the original is the first version received that is not a correction or amendment (a NIL only when the
///   station sent nothing else); each correction or amendment, in order of letter and then receipt,
///   supersedes the one before it, the first of them the original. A later different version that is no
///   correction (a delayed one, or one sent again changed) is superseded by the current one;
/// - the current version is the last correction or amendment, or the original.
/// Only the results are written; the order of `versions` is kept.
void ResolveVersions(std::span<ObservationVersion> versions);
