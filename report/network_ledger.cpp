/*
 * Builds a network's ledger of SYNOP observations: each wanted station's versions in a period are
 * grouped by observed time and laid out on a station-by-expected-time grid. Each cell records its
 * status, first receipt, delay and timeliness class, its corrections and its unmarked resends.
 * Group differences come from DiffReportGroups, which aligns each section's groups by their
 * symbolic forms and names the elements whose readings changed. BuildNetworkLedger reads the
 * version fields current, supersedes, duplicateOf and nil as they come, so they must already be
 * set across all observations. SummariseLedger then counts the entries the ledger holds.
 */
#include "report/network_ledger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// A ledger over years of hourly times would take more memory than any network's history warrants; beyond
// this the period is cut and the ledger says so.
constexpr std::size_t kMaxLedgerTimes = 20000;

// WDQMS's timeliness classes, by their upper bound in minutes.
struct TimelinessBound {
    int minutes;
    Timeliness timeliness;
};
// Must stay in ascending order: TimelinessOf returns the first class whose bound the delay does
// not exceed.
constexpr TimelinessBound kTimelinessBounds[] = {
    {15, Timeliness::Within15Min},
    {30, Timeliness::Within30Min},
    {120, Timeliness::Within2H},
};

// Shorter words for the elements whose catalogue name reads long in a list of changes.
struct ElementLabel {
    std::string_view name;
    std::string_view label;
};
// Matched on the exact element name; any other name falls back to replacing underscores with
// spaces.
constexpr ElementLabel kElementLabels[] = {
    {"wind_speed", "wind"},
    {"wind_direction", "wind direction"},
};

// Only CCx and AAx count as corrections; every other revision kind is treated as an original or a
// plain resend.
bool revises(const RevisionTag& tag) {
    return tag.kind == BulletinRevision::Corrected || tag.kind == BulletinRevision::Amended;
}

// For example "snow_depth" becomes "snow depth", and "wind_speed" becomes "wind" from the table.
std::string elementLabel(std::string_view name) {
    for (const ElementLabel& row : kElementLabels) {
        if (row.name == name) return std::string(row.label);
    }
    std::string label;
    for (const char c : name) label += c == '_' ? ' ' : c;
    return label;
}

std::string number(double value) {
    char text[32];
    // Seven figures: every value a group carries, without the binary noise of its tenths.
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// An element's reading without its unit: the value, the code figure of a pure code, or what stands instead.
std::string elementValue(const Element& e) {
    switch (e.state) {
        case ValueState::Absent:
            return "absent";
        case ValueState::NotReported:
            return "/";
        case ValueState::Invalid:
            return "invalid";
        case ValueState::Reported:
            break;
    }
    // A negative code falls through to the numeric value, so only unitless elements with a code of
    // 0 or more print as a code figure.
    if (e.unit.empty() && e.code >= 0) return std::to_string(e.code);
    return number(e.value);
}

bool sameReading(const Element& a, const Element& b) {
    if (a.state != b.state) return false;
    // Non-reported states compare by state alone. Reported ones need the same code and values
    // within 1e-9, so floating-point round-off is not shown as a change.
    if (a.state != ValueState::Reported) return true;
    return a.code == b.code && std::fabs(a.value - b.value) < 1e-9;
}

// "snow depth 13 → 14 cm" for each element the two groups read differently, elements paired by name in
// their order.
std::vector<std::string> valueChanges(const SynopReport& before, const ReportGroup& old,
                                      const SynopReport& after, const ReportGroup& now) {
    std::vector<std::string> changes;
    const std::span<const Element> oldElements = before.elementsOf(old);
    const std::span<const Element> newElements = after.elementsOf(now);
    // Marks old elements already paired, so that repeated names pair in order: the second element
    // of a name pairs with the second of that name in the old group.
    std::vector<bool> used(oldElements.size(), false);
    for (const Element& e : newElements) {
        const Element* match = nullptr;
        for (std::size_t i = 0; i < oldElements.size() && match == nullptr; ++i) {
            if (!used[i] && oldElements[i].name == e.name) {
                used[i] = true;
                match = &oldElements[i];
            }
        }
        // A new element without a same-named old one is skipped, as is any old element left
        // unpaired; neither appears in the list.
        if (match == nullptr || sameReading(*match, e)) continue;
        std::string text = elementLabel(e.name) + " " + elementValue(*match) + " → " + elementValue(e);
        // The unit is shown only when both sides share a non-empty unit and at least one is a
        // number, so "absent → invalid" carries no unit.
        const bool withUnit = match->unit == e.unit && !e.unit.empty() &&
                              (match->state == ValueState::Reported || e.state == ValueState::Reported);
        if (withUnit) text += " " + std::string(e.unit);
        changes.push_back(std::move(text));
    }
    return changes;
}

// Indices into report.groups, in text order, of the groups whose section matches.
std::vector<std::size_t> groupsOfSection(const SynopReport& report, int section) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < report.groups.size(); ++i) {
        if (report.groups[i].section == section) places.push_back(i);
    }
    return places;
}

// The changes within one section: the alignment that pairs the most groups of the same form and, among
// those, the most identical groups (a longest common subsequence with weights).
void diffSection(const SynopReport& before, const SynopReport& after, int section,
                 std::vector<GroupChange>& changes) {
    const std::vector<std::size_t> olds = groupsOfSection(before, section);
    const std::vector<std::size_t> news = groupsOfSection(after, section);
    const std::size_t n = olds.size();
    const std::size_t m = news.size();
    // Groups of different forms never pair. A same-form pair scores 2, or 3 when the texts are
    // identical, so old [A, B] against new [A', B] of the same forms scores 2 + 3 = 5 when both
    // are paired.
    const auto pairScore = [&](std::size_t i, std::size_t j) {
        const ReportGroup& a = before.groups[olds[i]];
        const ReportGroup& b = after.groups[news[j]];
        if (a.form != b.form) return -1;
        return before.groupText(a) == after.groupText(b) ? 3 : 2;
    };
    // at(i, j) holds the best score for aligning olds[i..] with news[j..]; row n and column m stay
    // 0 as the base cases.
    std::vector<int> score((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return score[i * (m + 1) + j]; };
    // Counts down from n-1 to 0 without wrapping the unsigned index.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            int best = std::max(at(i + 1, j), at(i, j + 1));
            const int paired = pairScore(i, j);
            if (paired > 0) best = std::max(best, paired + at(i + 1, j + 1));
            at(i, j) = best;
        }
    }
    const auto removed = [&](std::size_t i) {
        const ReportGroup& g = before.groups[olds[i]];
        changes.push_back({GroupChange::Kind::Removed,
                           g.section,
                           std::string(g.form),
                           std::string(before.groupText(g)),
                           {},
                           {}});
    };
    const auto inserted = [&](std::size_t j) {
        const ReportGroup& g = after.groups[news[j]];
        changes.push_back({GroupChange::Kind::Inserted,
                           g.section,
                           std::string(g.form),
                           {},
                           std::string(after.groupText(g)),
                           {}});
    };
    // Walks the table from the start, taking a pair only when it realises the stored optimum. On a
    // tie it removes before it inserts, so at one spot removals are listed before insertions.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
        const int paired = pairScore(i, j);
        if (paired > 0 && at(i, j) == paired + at(i + 1, j + 1)) {
            const ReportGroup& a = before.groups[olds[i]];
            const ReportGroup& b = after.groups[news[j]];
            // Identical pairs (score 3) produce no change.
            if (paired == 2) {
                changes.push_back({GroupChange::Kind::Changed, b.section, std::string(b.form),
                                   std::string(before.groupText(a)), std::string(after.groupText(b)),
                                   valueChanges(before, a, after, b)});
            }
            ++i;
            ++j;
        } else if (at(i, j) == at(i + 1, j)) {
            removed(i++);
        } else {
            inserted(j++);
        }
    }
    while (i < n) removed(i++);
    while (j < m) inserted(j++);
}

UtcTime startOfHour(UtcTime time) { return std::chrono::floor<hours>(time); }

// Hour of the UTC day, 0 to 23.
int hourOf(UtcTime time) {
    const auto sinceMidnight = time - std::chrono::floor<std::chrono::days>(time);
    return static_cast<int>(std::chrono::duration_cast<hours>(sinceMidnight).count());
}

// binary_search needs expectedHours sorted; BuildNetworkLedger sorts ledger.hours before any call.
// A time off the full hour, such as 06:30, is never expected.
bool isExpected(UtcTime time, const std::vector<int>& expectedHours) {
    return startOfHour(time) == time &&
           std::binary_search(expectedHours.begin(), expectedHours.end(), hourOf(time));
}

// A linear search by version number; returns nullptr when no version of this station and time has
// that number.
const Observation* versionNumbered(const std::vector<const Observation*>& versions, int number) {
    for (const Observation* o : versions) {
        if (o->version.version == number) return o;
    }
    return nullptr;
}

// Without an older version, replaces stays 0 and changes stays empty, which Summary reports as
// "the version it replaces was not received".
LedgerRevision revisionOf(const Observation& newer, const Observation* older) {
    LedgerRevision revision;
    revision.tag = newer.version.revision.text();
    revision.version = newer.version.version;
    revision.receivedAt = newer.version.receivedAt;
    if (older != nullptr) {
        revision.replaces = older->version.version;
        revision.replacesTag = older->version.revision.text();
        revision.changes = DiffReportGroups(older->report, newer.report);
    }
    return revision;
}

// The entry of one station and time from the versions received for it.
void fillEntry(LedgerEntry& entry, std::vector<const Observation*> versions) {
    std::sort(versions.begin(), versions.end(), [](const Observation* a, const Observation* b) {
        return a->version.version < b->version.version;
    });
    entry.receipts = static_cast<int>(versions.size());
    // Called only with at least one version, so the entry starts as Nil and any non-NIL version
    // makes it Received. Missing remains only on entries this is never called for.
    entry.status = LedgerStatus::Nil;
    const Observation* current = nullptr;
    std::vector<const Observation*> revisions;
    for (const Observation* o : versions) {
        const ObservationVersion& v = o->version;
        if (!v.nil) entry.status = LedgerStatus::Received;
        // Duplicates are still counted in receipts and may still set the first receipt.
        if (v.duplicateOf != 0) ++entry.duplicates;
        if (v.receivedAt && (!entry.firstReceipt || *v.receivedAt < *entry.firstReceipt)) {
            entry.firstReceipt = v.receivedAt;
        }
        // If several versions are marked current, the one with the highest version number wins,
        // since the list is sorted.
        if (v.current) current = o;
        if (v.duplicateOf == 0 && revises(v.revision)) revisions.push_back(o);
    }
    if (entry.firstReceipt) {
        // Negative when the first receipt precedes the nominal time, which TimelinessOf classes as
        // Early.
        entry.delayMinutes = static_cast<int>((*entry.firstReceipt - entry.time).count());
    }
    entry.timeliness = TimelinessOf(entry.delayMinutes);
    // Corrections in the order they replace each other: by letter, then receipt.
    std::stable_sort(revisions.begin(), revisions.end(), [](const Observation* a, const Observation* b) {
        return a->version.revision.letter < b->version.revision.letter;
    });
    for (const Observation* o : revisions) {
        entry.corrections.push_back(revisionOf(*o, versionNumbered(versions, o->version.supersedes)));
    }
    // The original is what the first correction replaces, or the current version when nothing corrects it.
    int original = 0;
    if (!revisions.empty()) {
        original = revisions.front()->version.supersedes;
    } else if (current != nullptr) {
        original = current->version.version;
    }
    const Observation* originalVersion = versionNumbered(versions, original);
    for (const Observation* o : versions) {
        const ObservationVersion& v = o->version;
        // Resends are the non-duplicate, non-correction, non-NIL versions other than the original.
        // Each is compared with the original and skipped when the original is missing or NIL.
        if (v.duplicateOf != 0 || revises(v.revision) || v.version == original || v.nil) continue;
        if (originalVersion == nullptr || originalVersion->version.nil) continue;
        entry.resent.push_back(revisionOf(*o, originalVersion));
    }
}

// NIL versions add nothing. A form gets its counter on its first fault, in the order faults are
// met; any status other than Decoded, Suspicious or Invalid counts as not placed.
void countFaults(StationFaults& faults, const Observation& o) {
    if (o.version.nil) return;
    ++faults.observations;
    for (const ReportGroup& g : o.report.groups) {
        if (g.status == GroupStatus::Decoded) continue;
        auto form = std::find_if(faults.forms.begin(), faults.forms.end(),
                                 [&g](const FormFaults& f) { return f.form == g.form; });
        // The new counter holds the form only, with all counts zero; insert returns an iterator to
        // it.
        if (form == faults.forms.end()) form = faults.forms.insert(faults.forms.end(), {std::string(g.form)});
        switch (g.status) {
            case GroupStatus::Suspicious:
                ++form->suspicious;
                break;
            case GroupStatus::Invalid:
                ++form->invalid;
                break;
            default:
                ++form->notPlaced;
        }
    }
}

// "4E'sss, section 3"; a group placed nowhere has no form to name.
std::string placeText(const std::string& form, int section) {
    const std::string where = "section " + std::to_string(section);
    // For example "4E'sss, section 3", but only "section 3" for an empty or "?" form.
    return form.empty() || form == "?" ? where : form + ", " + where;
}

std::string joinChanges(const std::vector<GroupChange>& changes) {
    std::string text;
    for (const GroupChange& change : changes) {
        // Changes are joined with "; ".
        if (!text.empty()) text += "; ";
        text += change.Describe();
    }
    return text;
}

}  // namespace

// Bounds are inclusive: 15 gives Within15Min, 20 gives Within30Min, 121 gives Late and -3 gives
// Early.
Timeliness TimelinessOf(std::optional<int> delayMinutes) {
    if (!delayMinutes) return Timeliness::Unknown;
    if (*delayMinutes < 0) return Timeliness::Early;
    for (const TimelinessBound& bound : kTimelinessBounds) {
        if (*delayMinutes <= bound.minutes) return bound.timeliness;
    }
    return Timeliness::Late;
}

std::string_view TimelinessName(Timeliness timeliness) {
    switch (timeliness) {
        case Timeliness::Within15Min:
            return "≤15 min";
        case Timeliness::Within30Min:
            return "≤30 min";
        case Timeliness::Within2H:
            return "≤2 h";
        case Timeliness::Late:
            return "late";
        case Timeliness::Early:
            return "early";
        case Timeliness::Unknown:
            return "unknown";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::vector<int> MainSynopticHours() { return {0, 6, 12, 18}; }

std::optional<std::vector<int>> ParseExpectedHours(std::string_view text) {
    // Accepts one or two decimal digits only, so "", "007", "-1" and "+3" are all rejected.
    const auto readNumber = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const bool figures =
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits.empty() || digits.size() > 2 || !figures) return std::nullopt;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return value;
    };
    std::vector<int> result;
    // An interval: "6h" gives 0, 6, 12, 18, and "24h" gives just 0.
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        const std::optional<int> step = readNumber(text.substr(0, text.size() - 1));
        if (!step || *step < 1 || *step > 24) return std::nullopt;
        for (int hour = 0; hour < 24; hour += *step) result.push_back(hour);
        return result;
    }
    // A list: "18,6,6" gives {6, 18}. An empty item, as in "6," or ",6", or an empty text, fails
    // the whole parse.
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<int> hour = readNumber(text.substr(0, comma));
        if (!hour || *hour > 23) return std::nullopt;
        result.push_back(*hour);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::string GroupChange::Describe() const {
    switch (kind) {
        case Kind::Changed: {
            // Value changes follow in parentheses, separated by commas.
            std::string text = before + " → " + after;
            if (!valueChanges.empty()) {
                text += " (";
                for (std::size_t i = 0; i < valueChanges.size(); ++i) {
                    if (i > 0) text += ", ";
                    text += valueChanges[i];
                }
                text += ")";
            }
            return text;
        }
        case Kind::Inserted:
            return "added " + after + " (" + placeText(form, section) + ")";
        case Kind::Removed:
            return "removed " + before + " (" + placeText(form, section) + ")";
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

std::vector<GroupChange> DiffReportGroups(const SynopReport& before, const SynopReport& after) {
    std::vector<GroupChange> changes;
    // Each of sections 0 to 5 is aligned on its own, so groups never pair across sections and the
    // changes come out section by section. Groups in any other section are never compared.
    for (int section = 0; section <= 5; ++section) diffSection(before, after, section, changes);
    return changes;
}

std::string LedgerRevision::Summary() const {
    // A zero here means revisionOf found no older version. An empty change list with a known
    // predecessor means identical.
    if (replaces == 0) return "the version it replaces was not received";
    if (changes.empty()) {
        return replacesTag.empty() ? "identical to its original" : "identical to its " + replacesTag;
    }
    return joinChanges(changes);
}

std::string_view LedgerStatusName(LedgerStatus status) {
    switch (status) {
        case LedgerStatus::Received:
            return "received";
        case LedgerStatus::Nil:
            return "NIL";
        case LedgerStatus::Missing:
            return "missing";
    }
    return "missing";
}

// Entries come out station by station and time by time, matching NetworkLedger::At.
NetworkLedger BuildNetworkLedger(std::span<const Observation> observations, const LedgerPlan& plan) {
    NetworkLedger ledger;
    ledger.hours = plan.hours;
    std::sort(ledger.hours.begin(), ledger.hours.end());
    // An empty station list in the plan means every station seen; a set both removes repeats and
    // orders the listed ones.
    const std::set<std::string> wantedStations(plan.stations.begin(), plan.stations.end());
    const auto stationWanted = [&](const std::string& station) {
        return wantedStations.empty() || wantedStations.contains(station);
    };

    ledger.from = plan.from;
    ledger.to = plan.to;
    for (const Observation& o : observations) {
        const auto& at = o.version.observedAt;
        if (!at || !stationWanted(o.version.station)) continue;
        // Open ends of the period are taken from the observed times of wanted stations only.
        if (!plan.from && (!ledger.from || *at < *ledger.from)) ledger.from = at;
        if (!plan.to && (!ledger.to || *at > *ledger.to)) ledger.to = at;
    }

    // Without observations a period given only in part has no end.
    const bool period = ledger.from && ledger.to;
    // One given end with no observations to supply the other leaves no period, so no times and no
    // entries.
    if (!period) ledger.from = ledger.to = std::nullopt;
    const auto inPeriod = [&](UtcTime time) { return period && time >= *ledger.from && time <= *ledger.to; };

    // The versions of each observation in the period, by station and time.
    std::map<std::pair<std::string, UtcTime>, std::vector<const Observation*>> received;
    std::set<std::string> seenStations;
    // Counted over all wanted stations, in the period or not.
    int withoutTime = 0;
    for (const Observation& o : observations) {
        if (!stationWanted(o.version.station)) continue;
        const auto& at = o.version.observedAt;
        if (!at) {
            ++withoutTime;
            continue;
        }
        if (!inPeriod(*at)) continue;
        received[{o.version.station, *at}].push_back(&o);
        seenStations.insert(o.version.station);
    }
    ledger.unscheduled = withoutTime;

    // Requested stations appear even if they sent nothing; otherwise only stations seen in the
    // period are listed.
    ledger.stations = wantedStations.empty()
                          ? std::vector<std::string>(seenStations.begin(), seenStations.end())
                          : std::vector<std::string>(wantedStations.begin(), wantedStations.end());
    if (period && !ledger.hours.empty()) {
        // The first full hour at or after `from`: 06:20 starts at 07:00, and 06:00 stays 06:00.
        UtcTime time = startOfHour(*ledger.from);
        if (time < *ledger.from) time += hours{1};
        for (; time <= *ledger.to; time += hours{1}) {
            if (!isExpected(time, ledger.hours)) continue;
            // Stops at kMaxLedgerTimes expected times and flags the cut.
            if (ledger.times.size() == kMaxLedgerTimes) {
                ledger.timesCut = true;
                break;
            }
            ledger.times.push_back(time);
        }
    }

    std::map<std::string, StationFaults> faults;
    for (const auto& [key, versions] : received) {
        // Adds observed times in the period that the schedule does not expect, such as 03:00 with
        // the main hours, to those without a time.
        if (!isExpected(key.second, ledger.hours)) ++ledger.unscheduled;
        StationFaults& station = faults[key.first];
        station.station = key.first;
        for (const Observation* o : versions) {
            // Only the version marked current counts towards a station's faults.
            if (o->version.current) countFaults(station, *o);
        }
    }
    for (auto& [station, counted] : faults) {
        std::stable_sort(counted.forms.begin(), counted.forms.end(),
                         [](const FormFaults& a, const FormFaults& b) {
                             // Negating the total sorts the most faults first, with ties ordered
                             // by form name.
                             return std::tuple(-a.total(), a.form) < std::tuple(-b.total(), b.form);
                         });
        ledger.faults.push_back(std::move(counted));
    }

    ledger.entries.reserve(ledger.stations.size() * ledger.times.size());
    for (const std::string& station : ledger.stations) {
        for (const UtcTime time : ledger.times) {
            LedgerEntry& entry = ledger.entries.emplace_back();
            entry.station = station;
            entry.time = time;
            const auto found = received.find({station, time});
            // Cells with nothing received keep their defaults: Missing, no receipt and Unknown
            // timeliness.
            if (found != received.end()) fillEntry(entry, found->second);
        }
    }
    return ledger;
}

LedgerSummary SummariseLedger(const NetworkLedger& ledger) {
    LedgerSummary summary;
    summary.stations = static_cast<int>(ledger.stations.size());
    summary.expected = static_cast<int>(ledger.entries.size());
    // Sized on the assumption that Unknown is the last enumerator, giving one counter per
    // Timeliness value.
    summary.timeliness.assign(static_cast<std::size_t>(Timeliness::Unknown) + 1, 0);
    std::vector<int> delays;
    for (const LedgerEntry& e : ledger.entries) {
        switch (e.status) {
            case LedgerStatus::Received:
                ++summary.received;
                break;
            case LedgerStatus::Nil:
                ++summary.nil;
                break;
            case LedgerStatus::Missing:
                ++summary.missing;
                // Missing entries skip every count below; NIL entries still count towards
                // timeliness and receipts.
                continue;
        }
        ++summary.timeliness[static_cast<std::size_t>(e.timeliness)];
        if (e.delayMinutes) delays.push_back(*e.delayMinutes);
        if (e.receipts > 1) ++summary.receivedMoreThanOnce;
        summary.duplicates += e.duplicates;
        summary.corrections += static_cast<int>(e.corrections.size());
        for (const LedgerRevision& c : e.corrections) {
            if (c.replaces != 0 && c.changes.empty()) ++summary.identicalCorrections;
        }
        summary.resent += static_cast<int>(e.resent.size());
    }
    // nth_element partly orders the delays; for an even count the upper middle is taken, so {5,
    // 10, 20, 40} gives 20.
    if (!delays.empty()) {
        std::nth_element(delays.begin(), delays.begin() + static_cast<std::ptrdiff_t>(delays.size() / 2),
                         delays.end());
        summary.medianDelayMinutes = delays[delays.size() / 2];
    }
    return summary;
}
