#include "report/chart_title.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

namespace {

// The four fields apart, so that no two headings share a key (a blank cannot be in a field).
std::string headingKey(const BulletinHeading& heading) {
    return heading.designator + ' ' + heading.centre + ' ' + heading.time + ' ' + heading.amendment;
}

// The texts in the order first met, each once.
void addOnce(std::vector<std::string>& texts, std::unordered_set<std::string>& seen,
             const std::string& text) {
    if (seen.insert(text).second) texts.push_back(text);
}

}  // namespace

void ChartTitle::SetTime(UtcTime time, std::string why) {
    m_time = time;
    m_why = std::move(why);
}

void ChartTitle::Add(const BulletinReport& source, const SynopReport* report) {
    std::optional<std::pair<int, int>> dayHour;
    if (report != nullptr && report->day.isReported() && report->hour.isReported())
        dayHour = {report->day.value, report->hour.value};
    Add(source.origin.heading.get(), dayHour);
}

void ChartTitle::Add(const BulletinHeading* heading, std::optional<std::pair<int, int>> dayHour) {
    if (heading != nullptr && m_seen.insert(headingKey(*heading)).second) m_headings.push_back(*heading);
    if (dayHour) ++m_times[*dayHour];
}

std::string ChartTitle::Text() const {
    std::string title;
    // Bulletins of one centre and time are one set, their corrections (BBB) named after it.
    bool shared = !m_headings.empty();
    for (const BulletinHeading& heading : m_headings) {
        shared =
            shared && heading.centre == m_headings.front().centre && heading.time == m_headings.front().time;
    }
    if (m_headings.empty()) {
        title = "SYNOP reports";
    } else if (shared) {
        std::vector<std::string> designators;
        std::vector<std::string> amendments;
        std::unordered_set<std::string> seenDesignators;
        std::unordered_set<std::string> seenAmendments;
        bool anyOriginal = false;
        for (const BulletinHeading& heading : m_headings) {
            addOnce(designators, seenDesignators, heading.designator);
            if (heading.amendment.empty()) {
                anyOriginal = true;
            } else {
                addOnce(amendments, seenAmendments, heading.amendment);
            }
        }
        std::sort(amendments.begin(), amendments.end());
        for (const std::string& designator : designators) {
            if (!title.empty()) title += '/';
            title += designator;
        }
        title += ' ' + m_headings.front().centre + ' ' + m_headings.front().time;
        for (std::size_t i = 0; i < amendments.size(); ++i) {
            title += i > 0 ? ", " : anyOriginal ? " with " : " ";
            title += amendments[i];
        }
    } else {
        constexpr std::size_t kMostNamed = 3;
        for (std::size_t i = 0; i < m_headings.size() && i < kMostNamed; ++i) {
            if (i > 0) title += ", ";
            title += m_headings[i].text();
        }
        if (m_headings.size() > kMostNamed)
            title += " and " + std::to_string(m_headings.size() - kMostNamed) + " more";
    }
    if (m_time) {
        title += ": " + FormatUtcMinute(*m_time) + " UTC";
        if (!m_why.empty()) title += " (" + m_why + ")";
        return title;
    }
    const auto common = std::max_element(m_times.begin(), m_times.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (common != m_times.end()) {
        const int hour = common->first.second;
        title += ": day " + std::to_string(common->first.first) + ", " + (hour < 10 ? "0" : "") +
                 std::to_string(hour) + " UTC";
        if (m_times.size() > 1)
            title += " (and reports of " + std::to_string(m_times.size() - 1) + " other times)";
    }
    return title;
}
