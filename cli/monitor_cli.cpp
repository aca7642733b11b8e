#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/observation_source.h"
#include "cli/option_parser.h"
#include "report/ledger_writers.h"
#include "report/network_ledger.h"

namespace {

constexpr char kPrefix[] = "vantrel-cli monitor: ";
constexpr char kUsageHead[] =
    "Usage: vantrel-cli monitor [--stations LIST] [--hours LIST] [--from TIME] [--to TIME] [--csv | --html "
    "OUT]\n"
    "                           [--store FILE | FILE...]\n"
    "The network's ledger: for each station and expected time, whether its report came, how soon after the\n"
    "nominal time it was first received (the WMO file name's stamp; WDQMS's classes: ≤15 min, ≤30 min, ≤2 "
    "h,\n"
    "late), how often it came, and what each correction changed, group by group; then each station's\n"
    "suspicious, invalid and unplaced groups by form. The period runs from --from to --to, else from the\n"
    "first to the last observation time read.\n"
    "\n"
    "  --stations LIST   the stations expected (IIiii, separated by commas); default: every station read\n"
    "  --hours LIST      the hours expected, e.g. 0,3,6,9,12,15,18,21, or 3h for every 3 hours;\n"
    "                    default: 0,6,12,18\n"
    "  --csv             one CSV row per station and expected time, after a header line\n"
    "  --html OUT        write the ledger to OUT as one HTML page (nothing on standard output)\n";
constexpr char kUsageTail[] =
    "  --help            show this text\n"
    "Exit status: 0 when every input was read, 1 when one could not be read or OUT not written, 2 on a "
    "usage\n"
    "error.\n";

const std::string& usage() {
    static const std::string text = std::string(kUsageHead) + kObservationOptionsHelp + kUsageTail;
    return text;
}

constexpr std::array<OptionRule, 4> kMonitorOwnOptions = {{
    {"--stations", OptionKind::LastValueWins},
    {"--hours", OptionKind::LastValueWins},
    {"--csv", OptionKind::Flag},
    {"--html", OptionKind::Value},
}};
constexpr auto kMonitorOptions = WithObservationOptions(kMonitorOwnOptions);

// Nothing when the page was written; otherwise why not.
std::optional<std::string> writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return std::strerror(errno);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) return errno != 0 ? std::strerror(errno) : "write failed";
    return std::nullopt;
}

}  // namespace

int RunMonitorCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const CommandText command = {kPrefix, usage()};
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kMonitorOptions, command, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);

    std::variant<ObservationSelection, std::string> read = ReadObservationSelection(options);
    if (const std::string* error = std::get_if<std::string>(&read)) {
        return ReportUsageError(err, kPrefix, *error, usage());
    }
    ObservationSelection& selection = std::get<ObservationSelection>(read);
    if (const auto stations = options.Value("--stations")) {
        selection.query.stations = SplitCommaList(*stations);
        if (selection.query.stations.empty()) {
            return ReportUsageError(err, kPrefix, "--stations needs at least one station", usage());
        }
    }
    LedgerPlan plan;
    if (const auto hours = options.Value("--hours")) {
        const auto expected = ParseExpectedHours(*hours);
        if (!expected) {
            return ReportUsageError(
                err, kPrefix,
                "--hours '" + *hours + "' is no schedule: give hours 0 to 23 separated by commas, or Nh",
                usage());
        }
        plan.hours = *expected;
    }
    const bool csv = options.Has("--csv");
    const std::optional<std::string> html = options.Value("--html");
    if (csv && html) return ReportUsageError(err, kPrefix, "--csv and --html exclude each other", usage());
    if (selection.store && !options.operands.empty()) {
        return ReportUsageError(err, kPrefix, "give either --store or files, not both", usage());
    }

    plan.stations = selection.query.stations;
    // --time is one expected time: the period of that time alone.
    plan.from = selection.query.time ? selection.query.time : selection.query.from;
    plan.to = selection.query.time ? selection.query.time : selection.query.to;

    const ObservationReading reading = LoadObservations(selection, options.operands, in, kPrefix, err);
    const NetworkLedger ledger = BuildNetworkLedger(reading.observations, plan);

    std::string text;
    if (html) {
        AppendLedgerHtml(text, ledger);
        if (const auto reason = writeFile(*html, text)) {
            ReportFileUnwritable(err, kPrefix, *html, *reason);
            return kExitFailure;
        }
        return reading.allRead ? kExitOk : kExitFailure;
    }
    if (csv) {
        AppendLedgerCsvHeader(text);
        AppendLedgerCsv(text, ledger);
    } else {
        AppendLedgerText(text, ledger);
    }
    const int written = WriteAllOf(out, err, kPrefix, text);
    if (written != kExitOk) return written;
    return reading.allRead ? kExitOk : kExitFailure;
}
