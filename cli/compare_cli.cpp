#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "bufr/bufr_compare.h"
#include "bufr/bufr_input.h"
#include "bufr/report_subset.h"
#include "cli/bufr_commands.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/option_parser.h"
#include "report/observation_input.h"
#include "report/report_input.h"

namespace {

constexpr char kComparePrefix[] = "vantrel-cli compare: ";
constexpr char kCompareUsage[] =
    "Usage: vantrel-cli compare [--json] [--date YYYY-MM] TAC BUFR\n"
    "Compares the SYNOP reports of the text file TAC with the subsets of the BUFR file BUFR (bare messages "
    "or\n"
    "GTS bulletins), paired by station and observation time, element by element of sequence 307080: each\n"
    "difference with the report's group, the BUFR descriptor and both values in the BUFR unit. Ways of\n"
    "writing the same (cloud types 0 or none when N is 0, present weather 508 where there is no 7-group, h "
    "9\n"
    "as a base of 2500 m, values within the text's resolution) are no difference. A report without a subset\n"
    "and a subset without a report are differences too.\n"
    "\n"
    "  --json            one JSON object per difference and line\n"
    "  --date YYYY-MM    the month of the text's reports when its file name gives none (default: that of\n"
    "                    the BUFR subsets)\n"
    "  --help            show this text\n"
    "Exit status: 0 when they agree, 1 when they differ, 2 on a usage error or when a file cannot be read.\n";

constexpr std::array<OptionRule, 2> kCompareOptions = {{
    {"--json", OptionKind::Flag},
    {"--date", OptionKind::LastValueWins},
}};

std::string formatValue(const BufrValue& v) {
    if (!v) return "missing";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", *v);
    return buffer;
}

std::string jsonValue(const BufrValue& v) { return v ? formatValue(v) : "null"; }

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string descriptorText(int descriptor) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06d", descriptor);
    return buffer;
}

std::string keyOf(const ObservationVersion& v) {
    return v.station + " " + (v.observedAt ? FormatUtcTime(*v.observedAt) : std::string("(no time)"));
}

}  // namespace

int RunCompareCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed =
        ReadOptions(args, kCompareOptions, {kComparePrefix, kCompareUsage}, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    if (options.operands.size() != 2) {
        return ReportUsageError(err, kComparePrefix, "give a text file and a BUFR file", kCompareUsage);
    }
    const bool json = options.Has("--json");
    DateContext dates;
    dates.now = CurrentUtcTime();
    if (const auto month = options.Value("--date")) {
        dates.userMonth = ParseYearMonth(*month);
        if (!dates.userMonth) {
            return ReportUsageError(err, kComparePrefix, "--date '" + *month + "' is no month: give YYYY-MM",
                                    kCompareUsage);
        }
    }

    const std::string& bufrFile = options.operands[1];
    std::ifstream bufrStream(bufrFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << bufrStream.rdbuf();
    if (!bufrStream) {
        ReportInputUnreadable(err, kComparePrefix, bufrFile, "");
        return kExitUsage;
    }
    std::vector<std::string> notes;
    const std::vector<BufrObservation> subsets = ReadBufrObservations(bytes.str(), bufrFile, dates, notes);
    for (const std::string& note : notes) err << kComparePrefix << "'" << bufrFile << "': " << note << '\n';
    if (!dates.userMonth) {
        for (const BufrObservation& s : subsets) {
            if (s.subset.year && s.subset.month) {
                dates.userMonth =
                    ParseYearMonth(std::to_string(*s.subset.year) + "-" + (*s.subset.month < 10 ? "0" : "") +
                                   std::to_string(*s.subset.month));
                if (dates.userMonth) break;
            }
        }
    }
    std::ostringstream readMessages;
    const ObservationReading text = ReadObservations({options.operands[0]}, in, kComparePrefix, err, dates);
    if (!text.allRead) return kExitUsage;

    std::map<std::string, const BufrObservation*> byKey;
    for (const BufrObservation& s : subsets) byKey.emplace(keyOf(s.observation.version), &s);
    std::map<std::string, bool> paired;
    int differences = 0;
    int pairs = 0;
    std::string output;
    const auto line = [&](const std::string& key, const std::string& textLine, const std::string& jsonLine) {
        ++differences;
        output += json ? jsonLine : key + "  " + textLine;
        output += '\n';
    };
    for (const Observation& o : text.observations) {
        if (o.source.nil || o.source.stray || !o.version.current) continue;
        const std::string key = keyOf(o.version);
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            line(key, "no BUFR subset of this station and time",
                 "{\"station\":" + jsonString(o.version.station) + ",\"observed_at\":" +
                     jsonString(key.substr(key.find(' ') + 1)) + ",\"difference\":\"no BUFR subset\"}");
            continue;
        }
        ++pairs;
        paired[key] = true;
        ReportContext context;
        context.observedAt = o.version.observedAt;
        std::vector<std::string> ignored;
        const BufrSubset fromText = SubsetOfReport(o.report, context, ignored);
        for (const ElementDifference& d : CompareWithBufr(o.report, fromText, found->second->subset)) {
            const std::string group =
                d.groupText.empty() ? std::string(d.form) : std::string(d.form) + " '" + d.groupText + "'";
            line(key,
                 std::string(d.element) + ": " + std::string(AgreementName(d.agreement)) + ", text " + group +
                     " " + formatValue(d.text) + " | BUFR " + descriptorText(d.descriptor) + " " +
                     formatValue(d.bufr) + (d.unit.empty() ? "" : " (" + std::string(d.unit) + ")"),
                 "{\"station\":" + jsonString(o.version.station) + ",\"observed_at\":" +
                     jsonString(key.substr(key.find(' ') + 1)) + ",\"element\":" + jsonString(d.element) +
                     ",\"group\":" + jsonString(d.form) + ",\"group_text\":" + jsonString(d.groupText) +
                     ",\"descriptor\":" + jsonString(descriptorText(d.descriptor)) +
                     ",\"unit\":" + jsonString(d.unit) + ",\"text\":" + jsonValue(d.text) + ",\"bufr\":" +
                     jsonValue(d.bufr) + ",\"difference\":" + jsonString(AgreementName(d.agreement)) + "}");
        }
    }
    for (const BufrObservation& s : subsets) {
        const std::string key = keyOf(s.observation.version);
        if (paired.contains(key) || !s.observation.version.current) continue;
        line(key, "no text report of this station and time",
             "{\"station\":" + jsonString(s.observation.version.station) + ",\"observed_at\":" +
                 jsonString(key.substr(key.find(' ') + 1)) + ",\"difference\":\"no text report\"}");
    }
    if (!json) {
        output += std::to_string(pairs) + " report(s) paired with a subset, " + std::to_string(differences) +
                  " difference(s)\n";
    }
    if (WriteAllOf(out, err, kComparePrefix, output) != kExitOk) return kExitUsage;
    return differences == 0 ? kExitOk : kExitFailure;
}
