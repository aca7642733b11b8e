#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/option_parser.h"
#include "decode/report_decoder.h"
#include "decode/report_form.h"
#include "decode/text_scan.h"
#include "report/block_output.h"
#include "report/report_input.h"
#include "report/report_writers.h"

namespace {

constexpr char kParsePrefix[] = "vantrel-cli parse: ";
constexpr char kParseUsage[] =
    "Usage: vantrel-cli parse [--csv] [FILE]...\n"
    "Reads SYNOP, SHIP and SYNOP MOBIL reports (AAXX, BBXX, OOXX), as GTS bulletins or one report per line,\n"
    "reads every group of every section and diagnoses each one. Writes one JSON object per report and line\n"
    "(docs/parse-output.md describes them), or with --csv one row per report of the common values.\n"
    "FILE '-' or no FILE reads standard input; input compressed with gzip is read as the text it holds.\n"
    "\n"
    "  --csv    one CSV row per report, after a header line\n"
    "  --help   show this text\n"
    "Exit status: 0 when the input was read, 1 when an input could not be read or no input held any report\n"
    "(an input without one is named on standard error), 2 on a usage error.\n";

constexpr char kExplainPrefix[] = "vantrel-cli explain: ";
constexpr char kExplainUsage[] =
    "Usage: vantrel-cli explain [REPORT | FILE]...\n"
    "Shows each group of each report beside its meaning, value, unit and diagnosis, and what a report "
    "lacks.\n"
    "Reads SYNOP, SHIP and SYNOP MOBIL reports, as GTS bulletins or one report per line, from each FILE as\n"
    "parse does, or a REPORT given as one quoted argument (\"AAXX 22091 12105 ...\").\n"
    "FILE '-' or no argument reads standard input.\n"
    "\n"
    "  --help   show this text\n";

constexpr CommandText kParse = {kParsePrefix, kParseUsage};
constexpr CommandText kExplain = {kExplainPrefix, kExplainUsage};
constexpr OptionRule kParseOptions[] = {{"--csv", OptionKind::Flag}};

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

}  // namespace

int RunParseCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kParseOptions, kParse, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);

    const bool csv = options.Has("--csv");
    ReportBatch batch(out, csv ? ReportWriter([](std::string& o, const BulletinReport& s,
                                                 const SynopReport* r) { AppendReportCsvRow(o, s, r); })
                               : ReportWriter([](std::string& o, const BulletinReport& s,
                                                 const SynopReport* r) { AppendReportJson(o, s, r); }));
    if (csv) AppendReportCsvHeader(batch.Buffer());
    const bool allRead = ReadReports(options.operands, in, kParsePrefix, err, batch.Sink(), true);
    return batch.Finish(allRead, err, kParsePrefix);
}

int RunExplainCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, {}, kExplain, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const std::vector<std::string>& operands = std::get<ParsedOptions>(parsed).operands;
    if (RefusedAsUnquotedReport(operands, err, kExplainPrefix, kExplainUsage)) return kExitUsage;

    ReportBatch batch(out, AppendExplanation);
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
