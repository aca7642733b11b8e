#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decode/bulletin_reader.h"
#include "decode/synop_report.h"
#include "observation/utc_time.h"

/// The title of a chart of many reports, gathered as the reports are read: the bulletins' headings and the
/// day and hour most reports give.
class ChartTitle {
  public:
    /// Takes a report as read; `report` is its reading, or null for a NIL report (which names its bulletin
    /// but gives no time).
    void Add(const BulletinReport& source, const SynopReport* report);

    /// The same for a report of which only this was kept: its bulletin's heading (or null) and the day and
    /// hour it gives (nothing for a NIL report or one without both).
    void Add(const BulletinHeading* heading, std::optional<std::pair<int, int>> dayHour);

    /// "SMCU20/SMCU40 MUHV 310000: day 31, 00 UTC" for bulletins that share centre and time (their
    /// designators joined); otherwise the first three headings and how many more; "SYNOP reports" without
    /// a heading. Reports of other times than the commonest are counted after it, so that the title never
    /// claims they are all of one.
    std::string Text() const;

    /// The chart shows the observations of one time: the title gives it as a full date in place of the
    /// commonest day and hour, with `why` after it in brackets when not empty ("latest main hour with the
    /// most stations").
    void SetTime(UtcTime time, std::string why);

  private:
    std::optional<UtcTime> m_time;
    std::string m_why;
    // Each distinct heading once, in the order met; the set finds a repeat in constant time, since a day of a
    // network's bulletins holds hundreds of thousands of headings.
    std::vector<BulletinHeading> m_headings;
    std::unordered_set<std::string> m_seen;      // the headings' texts
    std::map<std::pair<int, int>, int> m_times;  // reports by day and hour
};
