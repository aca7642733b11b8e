#include "observation/observation_versions.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

bool revises(const RevisionTag& tag) {
    return tag.kind == BulletinRevision::Corrected || tag.kind == BulletinRevision::Amended;
}

std::int64_t receiptKey(const ObservationVersion& v) {
    return v.receivedAt ? v.receivedAt->time_since_epoch().count() : std::numeric_limits<std::int64_t>::max();
}

// Versions of one observation, given by their places in the caller's span, in order of receipt.
void resolveObservation(std::span<ObservationVersion> all, std::span<std::size_t> group) {
    for (std::size_t i = 0; i < group.size(); ++i) all[group[i]].version = static_cast<int>(i) + 1;
    std::optional<std::size_t> original;
    std::vector<std::size_t> revisions;
    for (std::size_t i = 0; i < group.size(); ++i) {
        ObservationVersion& v = all[group[i]];
        for (std::size_t j = 0; j < i; ++j) {
            const ObservationVersion& earlier = all[group[j]];
            if (earlier.duplicateOf == 0 && earlier.textHash == v.textHash &&
                earlier.revision == v.revision) {
                v.duplicateOf = earlier.version;
                break;
            }
        }
        if (v.duplicateOf != 0) continue;
        if (revises(v.revision)) {
            revisions.push_back(group[i]);
        } else if (!original || (all[*original].nil && !v.nil)) {
            original = group[i];
        }
    }
    std::stable_sort(revisions.begin(), revisions.end(), [&](std::size_t a, std::size_t b) {
        return all[a].revision.letter < all[b].revision.letter;
    });
    std::vector<std::size_t> chain;
    if (original) chain.push_back(*original);
    chain.insert(chain.end(), revisions.begin(), revisions.end());
    if (chain.empty()) return;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        all[chain[i]].supersedes = all[chain[i - 1]].version;
        all[chain[i - 1]].supersededBy = all[chain[i]].version;
    }
    ObservationVersion& current = all[chain.back()];
    current.current = true;
    for (const std::size_t place : group) {
        ObservationVersion& v = all[place];
        const bool inChain = std::find(chain.begin(), chain.end(), place) != chain.end();
        if (!inChain && v.duplicateOf == 0) v.supersededBy = current.version;
    }
}

}  // namespace

std::string RevisionTag::text() const {
    switch (kind) {
        case BulletinRevision::Original:
            return {};
        case BulletinRevision::Delayed:
            return std::string("RR") + letter;
        case BulletinRevision::Corrected:
            return std::string("CC") + letter;
        case BulletinRevision::Amended:
            return std::string("AA") + letter;
    }
    return {};
}

RevisionTag RevisionTagOf(std::string_view bbb) {
    if (bbb.size() != 3 || bbb[2] < 'A' || bbb[2] > 'Z') return {};
    const std::string_view kind = bbb.substr(0, 2);
    if (kind == "RR") return {BulletinRevision::Delayed, bbb[2]};
    if (kind == "CC") return {BulletinRevision::Corrected, bbb[2]};
    if (kind == "AA") return {BulletinRevision::Amended, bbb[2]};
    return {};
}

std::uint64_t ReportTextHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

void ResolveVersions(std::span<ObservationVersion> versions) {
    std::vector<std::size_t> order(versions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (ObservationVersion& v : versions) {
        v.version = 0;
        v.supersedes = v.supersededBy = v.duplicateOf = 0;
        v.current = false;
    }
    // Observations with a time together, by station and time, each in order of receipt; those without one
    // stand alone.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const ObservationVersion& x = versions[a];
        const ObservationVersion& y = versions[b];
        const auto xTime = x.observedAt ? x.observedAt->time_since_epoch().count() : 0;
        const auto yTime = y.observedAt ? y.observedAt->time_since_epoch().count() : 0;
        return std::forward_as_tuple(y.observedAt.has_value(), x.station, xTime, receiptKey(x), x.order) <
               std::forward_as_tuple(x.observedAt.has_value(), y.station, yTime, receiptKey(y), y.order);
    });
    std::size_t begin = 0;
    while (begin < order.size()) {
        std::size_t end = begin + 1;
        const ObservationVersion& first = versions[order[begin]];
        if (first.observedAt) {
            while (end < order.size() && versions[order[end]].observedAt == first.observedAt &&
                   versions[order[end]].station == first.station) {
                ++end;
            }
        }
        resolveObservation(versions, std::span(order).subspan(begin, end - begin));
        begin = end;
    }
}
