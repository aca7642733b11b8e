#pragma once

#include <optional>
#include <string>

#include "bufr/bufr_subset.h"

/// The subset as one SYNOP (FM 12 AAXX) or SHIP (FM 13 BBXX) report on one line, after an archive stamp
/// YYYYMMDDhhmm from its full date: "202203211200 AAXX 21121 15015 02999 ... 333 ... =". Everything the
/// report text can carry of the subset is in it, rounded as the text rounds (0.1 degC, 0.1 hPa); what it
/// cannot carry (the WIGOS identifier, the position of a land station, heights, the name) is left out.
/// Empty when the subset names no station (neither block and station number nor a call sign).
std::string SynopTextOf(const BufrSubset& subset);

/// hshs (code table 1677) of a cloud layer's base in metres: the step of 30, 300 or 1500 m where the height
/// is one, else the range of 90 to 99 whose lower bound it is, else the step below it.
std::optional<int> CloudLayerHeightCode(const BufrValue& metres);

/// The WMO index IIiii of the subset, or empty.
std::string StationIndexOf(const BufrSubset& subset);
