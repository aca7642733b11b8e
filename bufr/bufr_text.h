#pragma once

#include <string>

#include "bufr/bufr_subset.h"

/// The subset as one SYNOP (FM 12 AAXX) or SHIP (FM 13 BBXX) report on one line, after an archive stamp
/// YYYYMMDDhhmm from its full date: "202203211200 AAXX 21121 15015 02999 ... 333 ... =". Everything the
/// report text can carry of the subset is in it, rounded as the text rounds (0.1 degC, 0.1 hPa); what it
/// cannot carry (the WIGOS identifier, the position of a land station, heights, the name) is left out.
/// Empty when the subset names no station (neither block and station number nor a call sign).
std::string SynopTextOf(const BufrSubset& subset);

/// The WMO index IIiii of the subset, or empty.
std::string StationIndexOf(const BufrSubset& subset);
