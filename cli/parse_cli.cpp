#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/observation_source.h"
#include "cli/option_parser.h"
#include "decode/report_decoder.h"
#include "decode/report_form.h"
#include "decode/text_scan.h"
#include "observation/station_table.h"
#include "report/block_output.h"
#include "report/observation_input.h"
#include "report/report_input.h"
#include "report/report_writers.h"

namespace {

constexpr char kParsePrefix[] = "vantrel-cli parse: ";
constexpr char kParseUsage[] =
    "Usage: vantrel-cli parse [--csv] [--date YYYY-MM] [--station LIST] [--from T] [--to T] [--time T]\n"
    "                         [--store FILE | FILE...]\n"
    "Reads SYNOP, SHIP and SYNOP MOBIL reports (AAXX, BBXX, OOXX), as GTS bulletins or one report per line,\n"
    "reads every group of every section and diagnoses each one. Writes one JSON object per report and line\n"
    "(docs/parse-output.md describes them), or with --csv one row per report of the common values.\n"
    "FILE '-' or no FILE reads standard input; input compressed with gzip is read as the text it holds.\n"
    "\n"
    "Each report is an observation of a station at a full date and time: the month comes from the WMO file\n"
    "name, an archive line's date, --date, or else the current month. Corrections (CCx, AAx) supersede the\n"
    "versions before them; a report received again word for word is a duplicate.\n"
    "\n"
    "  --csv             one CSV row per report, after a header line\n"
    "  --help            show this text\n" VANTREL_OBSERVATION_OPTIONS_HELP
    "Exit status: 0 when the input was read, 1 when an input could not be read or no input held any report\n"
    "(an input without one is named on standard error), 2 on a usage error.\n";

constexpr char kExplainPrefix[] = "vantrel-cli explain: ";
constexpr char kExplainUsage[] =
    "Usage: vantrel-cli explain [--station LIST] [--from T] [--to T] [--time T] [--date YYYY-MM]\n"
    "                           [--store FILE | REPORT | FILE...]\n"
    "Shows each group of each report beside its meaning, value, unit and diagnosis, and what a report "
    "lacks.\n"
    "Reads SYNOP, SHIP and SYNOP MOBIL reports, as GTS bulletins or one report per line, from each FILE as\n"
    "parse does, or a REPORT given as one quoted argument (\"AAXX 22091 12105 ...\").\n"
    "FILE '-' or no argument reads standard input.\n"
    "\n"
    "With an option that chooses observations, each report's heading also gives its observation's time and\n"
    "version.\n"
    "\n"
    "  --help            show this text\n" VANTREL_OBSERVATION_OPTIONS_HELP;

constexpr CommandText kParse = {kParsePrefix, kParseUsage};
constexpr CommandText kExplain = {kExplainPrefix, kExplainUsage};
constexpr auto kParseOptions =
    WithObservationOptions(std::array<OptionRule, 1>{{{"--csv", OptionKind::Flag}}});

// An argument of explain is a report when it is one: its groups are separated by blanks, or it begins with
// its MiMiMjMj. Anything else names an input as for parse ("-" for standard input), and so does the name of a
// file that is there, whatever it looks like.
bool isReportArgument(const std::string& operand) {
    if (operand == "-") return false;
    std::error_code error;
    if (std::filesystem::exists(operand, error)) return false;
    if (operand.find_first_of(" \t\r\n") != std::string::npos) return true;
    const std::string_view start = std::string_view(operand).substr(0, 4);
    return std::any_of(
        kReportFormGroups.begin(), kReportFormGroups.end(),
        [start](const ReportFormGroup& form) { return text_scan::equalsIgnoringCase(start, form.group); });
}

using ReportWriter = void (*)(std::string& out, const BulletinReport& source, const SynopReport* report);

// The batch of parse and explain: each report handed over is read in full and written by the command's
// writer. A NIL report holds no observation, so it is written without a reading.
class ReportBatch {
  public:
    ReportBatch(std::ostream& out, ReportWriter write) : m_output(out), m_write(write) {}

    std::string& Buffer() { return m_output.Buffer(); }

    ReportSink Sink() {
        return [this](const BulletinReport& source) {
            const SynopReport* report = nullptr;
            if (source.stray) {
                DecodeStrayText(source.text, m_report);
                report = &m_report;
            } else if (!source.nil) {
                DecodeReport(source.text, m_report);
                report = &m_report;
            }
            m_write(m_output.Buffer(), source, report);
            m_output.Written();
            return !m_output.Failed();
        };
    }

    bool Failed() const { return m_output.Failed(); }

    // Reports with invalid groups are data, not failures; only what could not be read or written is.
    int Finish(bool allRead, std::ostream& err, const char* prefix) {
        if (!m_output.Flush()) return ReportOutputUnwritable(err, prefix, m_output.FailureReason());
        return allRead ? kExitOk : kExitFailure;
    }

  private:
    BlockOutput m_output;
    ReportWriter m_write;
    // One report object for the whole batch: its buffers are reused from report to report.
    SynopReport m_report;
};

// Standard input copied to a temporary file, so that parse can read it twice: once to learn every
// observation's versions, once to write the reports with them. The file is gone when this ends.
class SpooledInput {
  public:
    // Copies `in` when the inputs read it; false (with the system's reason) when the copy failed.
    bool Spool(const std::vector<std::string>& inputs, std::istream& in, std::string& reason) {
        const bool readsInput =
            inputs.empty() || std::find(inputs.begin(), inputs.end(), "-") != inputs.end();
        if (!readsInput) return true;
        std::error_code error;
        std::string path = (std::filesystem::temp_directory_path(error) / "vantrel-parse-XXXXXX").string();
        const int descriptor = mkstemp(path.data());
        if (descriptor < 0) {
            reason = std::strerror(errno);
            return false;
        }
        close(descriptor);
        m_path = path;
        std::ofstream copy(m_path, std::ios::binary | std::ios::trunc);
        char block[64 * 1024];
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            copy.write(block, in.gcount());
        }
        copy.close();
        m_spooled = true;
        if (!copy) {
            reason = "cannot copy standard input to a temporary file";
            return false;
        }
        return true;
    }
    ~SpooledInput() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    // A fresh stream over the copy, or `in` itself when nothing was copied.
    std::istream& Rewound(std::istream& in) {
        if (!m_spooled) return in;
        m_stream = std::make_unique<std::ifstream>(m_path, std::ios::binary);
        return *m_stream;
    }

  private:
    std::string m_path;
    bool m_spooled = false;
    std::unique_ptr<std::ifstream> m_stream;
};

// The shipped station table, from where the tool finds its data; parse names land stations by it, and
// works on without it.
StationTable shippedStations() {
    const std::filesystem::path root = DataRoot();
    try {
        return StationTable::Load(root / kShippedStationTable);
    } catch (const StationTableError&) {
        return {};
    }
}

const StationPosition* stationOf(const StationTable& stations, const SynopReport& report) {
    if (report.form != ReportForm::Land || !report.stationNumber.isReported()) return nullptr;
    return stations.Find(report.stationNumber.value);
}

// Parse writes each report with its observation: the report's versions are known only once everything is
// read, so the inputs are read twice (standard input from a copy).
int parseWithVersions(const ObservationSelection& selection, const std::vector<std::string>& inputs,
                      std::istream& in, bool csv, std::ostream& out, std::ostream& err) {
    SpooledInput spooled;
    std::string reason;
    if (!spooled.Spool(inputs, in, reason)) {
        ReportInputUnreadable(err, kParsePrefix, "-", reason);
        return kExitFailure;
    }
    std::vector<ObservationVersion> versions;
    SynopReport report;
    DateContext dates = selection.dates;
    std::string datedFile;
    const auto dateFor = [&](const BulletinReport& source) -> const DateContext& {
        if (versions.empty() || source.origin.file != datedFile) {
            datedFile = source.origin.file;
            dates.fileReceipt = ReceiptTimeOfFileName(datedFile);
        }
        return dates;
    };
    const bool allRead =
        ReadReports(inputs, spooled.Rewound(in), kParsePrefix, err, [&](const BulletinReport& source) {
            DecodeReport(source.text, report);
            versions.push_back(ObservationVersionOf(source, report, dateFor(source), versions.size()));
            return true;
        });
    ResolveVersions(versions);

    const StationTable stations = shippedStations();
    BlockOutput output(out);
    if (csv) AppendReportCsvHeader(output.Buffer());
    std::size_t next = 0;
    const bool filtered = !selection.query.stations.empty() || selection.query.from || selection.query.to ||
                          selection.query.time;
    std::ostringstream repeatedMessages;  // the second reading's messages were given by the first
    ReadReports(
        inputs, spooled.Rewound(in), kParsePrefix, repeatedMessages,
        [&](const BulletinReport& source) {
            const ObservationVersion* version = nullptr;
            if (!source.stray && next < versions.size()) version = &versions[next++];
            if (filtered &&
                (version == nullptr || !selection.query.Wants(version->station, version->observedAt))) {
                return true;
            }
            const SynopReport* decoded = nullptr;
            if (source.stray) {
                DecodeStrayText(source.text, report);
                decoded = &report;
            } else if (!source.nil) {
                DecodeReport(source.text, report);
                decoded = &report;
            }
            const StationPosition* station = decoded != nullptr ? stationOf(stations, *decoded) : nullptr;
            // A station the table lacks stands where its BUFR message put it.
            StationPosition carried;
            if (station == nullptr && decoded != nullptr && decoded->form == ReportForm::Land &&
                source.carriedPosition) {
                carried.latitude = source.carriedPosition->latitudeDeg;
                carried.longitude = source.carriedPosition->longitudeDeg;
                carried.elevationMetres = source.carriedPosition->elevationM;
                station = &carried;
            }
            const ObservationFacts facts{version, station};
            if (csv) {
                AppendReportCsvRow(output.Buffer(), source, decoded, &facts);
            } else {
                AppendReportJson(output.Buffer(), source, decoded, &facts);
            }
            output.Written();
            return !output.Failed();
        },
        true);
    if (!output.Flush()) return ReportOutputUnwritable(err, kParsePrefix, output.FailureReason());
    return allRead ? kExitOk : kExitFailure;
}

// From a store every observation is at hand with its versions: each is written as it comes.
int parseObservations(const ObservationReading& reading, bool csv, std::ostream& out, std::ostream& err) {
    const StationTable stations = shippedStations();
    BlockOutput output(out);
    if (csv) AppendReportCsvHeader(output.Buffer());
    for (const Observation& o : reading.observations) {
        const SynopReport* decoded = o.source.nil ? nullptr : &o.report;
        const ObservationFacts facts{&o.version, stationOf(stations, o.report)};
        if (csv) {
            AppendReportCsvRow(output.Buffer(), o.source, decoded, &facts);
        } else {
            AppendReportJson(output.Buffer(), o.source, decoded, &facts);
        }
        output.Written();
        if (output.Failed()) break;
    }
    if (!output.Flush()) return ReportOutputUnwritable(err, kParsePrefix, output.FailureReason());
    return reading.allRead ? kExitOk : kExitFailure;
}

}  // namespace

int RunParseCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kParseOptions, kParse, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    const auto selected = ReadObservationSelection(options);
    if (const auto* usage = std::get_if<std::string>(&selected)) {
        return ReportUsageError(err, kParsePrefix, *usage, kParseUsage);
    }
    const ObservationSelection& selection = std::get<ObservationSelection>(selected);
    const bool csv = options.Has("--csv");
    if (selection.store) {
        if (!options.operands.empty()) {
            return ReportUsageError(err, kParsePrefix, "give either --store or files, not both", kParseUsage);
        }
        return parseObservations(LoadObservations(selection, {}, in, kParsePrefix, err), csv, out, err);
    }
    return parseWithVersions(selection, options.operands, in, csv, out, err);
}

int RunExplainCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed =
        ReadOptions(args, kObservationOptions, kExplain, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    const std::vector<std::string>& operands = options.operands;
    if (RefusedAsUnquotedReport(operands, err, kExplainPrefix, kExplainUsage)) return kExitUsage;
    if (!options.given.empty()) {
        // Observations chosen by station and time: from the store, or from the files read in full.
        const auto selected = ReadObservationSelection(options);
        if (const auto* usage = std::get_if<std::string>(&selected)) {
            return ReportUsageError(err, kExplainPrefix, *usage, kExplainUsage);
        }
        const ObservationSelection& selection = std::get<ObservationSelection>(selected);
        if (selection.store && !operands.empty()) {
            return ReportUsageError(err, kExplainPrefix, "give either --store or files, not both",
                                    kExplainUsage);
        }
        const ObservationReading reading = LoadObservations(selection, operands, in, kExplainPrefix, err);
        BlockOutput output(out);
        for (const Observation& o : reading.observations) {
            const ObservationFacts facts{&o.version, nullptr};
            AppendExplanation(output.Buffer(), o.source, o.source.nil ? nullptr : &o.report, &facts);
            output.Written();
            if (output.Failed()) break;
        }
        if (!output.Flush()) return ReportOutputUnwritable(err, kExplainPrefix, output.FailureReason());
        return reading.allRead ? kExitOk : kExitFailure;
    }

    ReportBatch batch(out, [](std::string& text, const BulletinReport& source, const SynopReport* report) {
        AppendExplanation(text, source, report);
    });
    bool allRead = true;
    if (operands.empty()) {
        allRead = ReadReports({}, in, kExplainPrefix, err, batch.Sink(), true);
    }
    // As for parse: an input without reports is named, and fails the run only when nothing given had one.
    bool readInputs = false;
    std::uint64_t found = 0;
    const ReportSink sink = batch.Sink();
    const ReportSink counting = [&found, &sink](const BulletinReport& source) {
        if (!source.stray) ++found;
        return sink(source);
    };
    for (std::size_t i = 0; i < operands.size() && !batch.Failed(); ++i) {
        const std::string& operand = operands[i];
        if (isReportArgument(operand)) {
            ReadReportArgument(operand, "argument " + std::to_string(i + 1), counting, true);
        } else {
            allRead =
                ReadAndCountReports({operand}, in, kExplainPrefix, err, counting, true).allRead && allRead;
            readInputs = true;
        }
    }
    if (readInputs && found == 0) allRead = false;
    return batch.Finish(allRead, err, kExplainPrefix);
}
