#pragma once

#include "decode/synop_report.h"
#include "observation/station_table.h"
#include "plot/chart_observation.h"

/// What the chart model draws for one report of the full reading. A land report (and one of unknown form)
/// stands where its BUFR message put it (latitudeDeg and longitudeDeg, see TakeCarriedPosition), else where
/// the station table puts its IIiii; a sea or mobile report where it says it is; without either
/// the latitude and longitude stay not a number. The weather figures are taken as sent, with which tables
/// they come from (ww W1 W2, or an automatic station's wawa Wa1 Wa2); ix 4-7 mark the station automatic, and
/// a snow depth or a state of the ground with snow says snow lies. N as '/' gives 10, a calm 0 degrees and
/// 0 kt, dd 99 the variable flag; the speed is in knots, as reported when the report gives knots.
ChartObservation ChartObservationOf(const SynopReport& report, const StationTable& stations);
