#pragma once

#include <cstdint>

/// The code form of a report, from its MiMiMjMj group.
enum class ReportForm : std::uint8_t {
    Unknown,  ///< the first group is none of the three
    Land,     ///< AAXX: FM 12 SYNOP from a fixed land station
    Sea,      ///< BBXX: FM 13 SHIP from a sea station
    Mobile,   ///< OOXX: FM 14 SYNOP MOBIL from a mobile land station
};
