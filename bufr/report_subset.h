#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bufr/bufr_subset.h"
#include "decode/synop_report.h"
#include "observation/station_table.h"
#include "observation/utc_time.h"

/// What a report is written with besides its text.
struct ReportContext {
    std::optional<UtcTime> observedAt;  ///< the full time; without it the report gives day and hour only
    const StationPosition* station = nullptr;  ///< position, height, WIGOS identifier and name, when known
    int updateSequence = 0;                    ///< 0 for an original, 1 for CCA, 2 for CCB, ...
};

/// A land report's values as BUFR gives them (WMO-No. 306 Vol. I.2, B/C1): temperatures in K, pressures in
/// Pa, cloud cover in % (N = 9 as 113 %), cloud types as 020012 codes (CL + 30, CM + 20, CH + 10, '/' as 62,
/// 61, 60), wawa as 100 + wawa, Wa as 10 + Wa, ix without a 7-group as present weather 508 and past weather
/// 10, a trace as -0.1 kg m-2, sss 997 and 998 as -0.01 and -0.02 m, gusts with their period (910ff over
/// 10 minutes, 911ff over 907tt or else the past weather's period), cloud layers (8NsChshs) with 008002 1 to
/// 3, 4 for Cb; 56DLDMDH and 57CDaeC in degrees (kDirectionDegrees, kElevationDegrees), the ground minimum,
/// evaporation over 24 hours, radiation in J m-2 over the past hour (after 553SS) or 24 hours (after
/// 55SSS), 54g0sndT from -g0 to 0 hours, section 4 as 302036. Values of a group the reading found
/// invalid are missing; `notes` gets one line per such group, naming it.
BufrSubset SubsetOfReport(const SynopReport& report, const ReportContext& context,
                          std::vector<std::string>& notes);

/// The period W1W2 cover at an hour of observation: 6 h at the main hours, 3 h at the intermediate ones,
/// else 1 h.
int PastWeatherPeriodHours(int hour);
