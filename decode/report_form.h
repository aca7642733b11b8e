#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The code form of a report, from its MiMiMjMj group.
enum class ReportForm : std::uint8_t {
    Unknown,  ///< the first group is none of the three
    Land,     ///< AAXX: FM 12 SYNOP from a fixed land station
    Sea,      ///< BBXX: FM 13 SHIP from a sea station
    Mobile,   ///< OOXX: FM 14 SYNOP MOBIL from a mobile land station
};

/// The MiMiMjMj group of each form, written once for the bulletin reader and the full reading.
struct ReportFormGroup {
    std::string_view group;
    ReportForm form;
};
inline constexpr std::array<ReportFormGroup, 3> kReportFormGroups = {{
    {"AAXX", ReportForm::Land},
    {"BBXX", ReportForm::Sea},
    {"OOXX", ReportForm::Mobile},
}};

/// The form whose MiMiMjMj is `group` exactly (capitals), or Unknown.
constexpr ReportForm FormOfGroup(std::string_view group) {
    for (const ReportFormGroup& known : kReportFormGroups) {
        if (known.group == group) return known.form;
    }
    return ReportForm::Unknown;
}

/// MiMiMjMj of a form: "AAXX", "BBXX", "OOXX", or "unknown".
constexpr std::string_view FormName(ReportForm form) {
    for (const ReportFormGroup& known : kReportFormGroups) {
        if (known.form == form) return known.group;
    }
    return "unknown";
}
