#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "bufr/bufr_writer.h"
#include "bufr/report_subset.h"
#include "cli/bufr_commands.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/option_parser.h"
#include "observation/station_table.h"
#include "report/observation_input.h"

namespace {

constexpr char kBufrPrefix[] = "vantrel-cli bufr: ";
constexpr char kBufrUsage[] =
    "Usage: vantrel-cli bufr [--stations FILE] [--date YYYY-MM] [--centre N] [--per-bulletin] -o OUT "
    "FILE...\n"
    "Writes the SYNOP land reports (AAXX) of the files as BUFR edition 4 messages of sequence 307080, after\n"
    "301150 when the station list gives the station's WIGOS identifier. One message per report, or with\n"
    "--per-bulletin one message of several subsets (compressed) per bulletin. Corrections (CCx) carry an "
    "update\n"
    "sequence number (CCA 1, CCB 2, ...). A group the reading finds invalid is written as missing values "
    "and\n"
    "named on standard error; the report is written all the same. SHIP and mobile reports and NIL reports\n"
    "are not written (named on standard error).\n"
    "\n"
    "  -o OUT            the output: with %d in it, one file per message numbered from 1; else one file\n"
    "                    with the messages one after another ('-' for standard output)\n"
    "  --stations FILE   positions, heights, names and WIGOS identifiers over those of data/stations.tsv\n"
    "                    (a WIGOS station list as CSV, or our TSV form)\n"
    "  --date YYYY-MM    the month of reports whose file name and line give none (default: this month)\n"
    "  --centre N        the originating centre of section 1 (Common Code Table C-11; default 255)\n"
    "  --per-bulletin    one message per bulletin instead of one per report\n"
    "  --help            show this text\n"
    "Exit status: 0 when every land report was written, 1 when an input could not be read or a message "
    "could\n"
    "not be written, 2 on a usage error.\n";

constexpr std::array<OptionRule, 5> kBufrOptions = {{
    {"-o", OptionKind::Value},
    {"--stations", OptionKind::Value},
    {"--date", OptionKind::LastValueWins},
    {"--centre", OptionKind::Value},
    {"--per-bulletin", OptionKind::Flag},
}};

// "FILE:LINE IIiii" of a report, for its messages.
std::string reportName(const BulletinReport& source) {
    return (source.origin.file == "-" ? std::string("standard input") : source.origin.file) + ":" +
           std::to_string(source.origin.line) + " " + source.station;
}

int updateSequenceOf(const RevisionTag& revision) {
    if (revision.kind != BulletinRevision::Corrected && revision.kind != BulletinRevision::Amended) return 0;
    return revision.letter >= 'A' && revision.letter <= 'Z' ? revision.letter - 'A' + 1 : 0;
}

// Where the messages go: one stream, or numbered files.
class MessageOutput {
  public:
    MessageOutput(std::string pattern, std::ostream& out) : m_pattern(std::move(pattern)), m_out(out) {}

    bool Write(const std::string& message, std::string& reason) {
        ++m_count;
        const std::size_t mark = m_pattern.find("%d");
        if (mark != std::string::npos) {
            const std::string path =
                m_pattern.substr(0, mark) + std::to_string(m_count) + m_pattern.substr(mark + 2);
            std::ofstream file(path, std::ios::binary);
            file.write(message.data(), static_cast<std::streamsize>(message.size()));
            file.close();
            if (!file) reason = "cannot write '" + path + "'";
            return static_cast<bool>(file);
        }
        std::ostream& stream = m_pattern == "-" ? m_out : stream_();
        stream.write(message.data(), static_cast<std::streamsize>(message.size()));
        if (!stream) reason = "cannot write '" + m_pattern + "'";
        return static_cast<bool>(stream);
    }

    bool Close(std::string& reason) {
        // A stream with no message is an empty file, not a file left as it was.
        if (m_pattern != "-" && m_pattern.find("%d") == std::string::npos) stream_();
        if (m_file) {
            m_file->close();
            if (!*m_file) {
                reason = "cannot write '" + m_pattern + "'";
                return false;
            }
        }
        if (m_pattern == "-") m_out.flush();
        return true;
    }

  private:
    std::ostream& stream_() {
        if (!m_file) m_file.emplace(m_pattern, std::ios::binary | std::ios::trunc);
        return *m_file;
    }

    std::string m_pattern;
    std::ostream& m_out;
    std::optional<std::ofstream> m_file;
    int m_count = 0;
};

}  // namespace

StationTable LoadStationsForBufr(const std::optional<std::string>& extra, std::ostream& err,
                                 std::string_view prefix, bool& ok) {
    ok = true;
    StationTable stations;
    const std::filesystem::path root = DataRoot();
    try {
        stations = StationTable::Load(root / kShippedStationTable);
    } catch (const StationTableError&) {
        // Without the shipped table, positions and heights come from --stations alone.
    }
    if (extra) {
        try {
            stations.Overlay(StationTable::Load(*extra));
        } catch (const StationTableError& e) {
            err << prefix << e.what() << '\n';
            ok = false;
        }
    }
    return stations;
}

int RunBufrCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed =
        ReadOptions(args, kBufrOptions, {kBufrPrefix, kBufrUsage}, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    const std::optional<std::string> output = options.Value("-o");
    if (!output) return ReportUsageError(err, kBufrPrefix, "-o OUT is needed", kBufrUsage);
    BufrHeader header;
    if (const auto centre = options.Value("--centre")) {
        char* end = nullptr;
        const long value = std::strtol(centre->c_str(), &end, 10);
        if (centre->empty() || *end != '\0' || value < 0 || value > 65535) {
            return ReportUsageError(err, kBufrPrefix,
                                    "--centre '" + *centre + "' is no centre: give 0 to 65535", kBufrUsage);
        }
        header.centre = static_cast<int>(value);
    }
    DateContext dates;
    dates.now = CurrentUtcTime();
    if (const auto month = options.Value("--date")) {
        dates.userMonth = ParseYearMonth(*month);
        if (!dates.userMonth)
            return ReportUsageError(err, kBufrPrefix, "--date '" + *month + "' is no month: give YYYY-MM",
                                    kBufrUsage);
    }
    bool stationsRead = true;
    const StationTable stations =
        LoadStationsForBufr(options.Value("--stations"), err, kBufrPrefix, stationsRead);
    if (!stationsRead) return kExitFailure;

    const ObservationReading reading = ReadObservations(options.operands, in, kBufrPrefix, err, dates);
    bool allWritten = reading.allRead;
    MessageOutput messages(*output, out);
    std::vector<BufrSubset> batch;
    const auto flush = [&]() {
        if (batch.empty()) return;
        std::string error;
        const std::string message = EncodeSynopBufr(batch, header, error);
        if (message.empty()) {
            err << kBufrPrefix << "a message of " << batch.size() << " report(s) was not written: " << error
                << '\n';
            allWritten = false;
        } else if (std::string reason; !messages.Write(message, reason)) {
            err << kBufrPrefix << reason << '\n';
            allWritten = false;
        }
        batch.clear();
    };
    const bool perBulletin = options.Has("--per-bulletin");
    const BulletinReport* previous = nullptr;
    for (const Observation& o : reading.observations) {
        if (o.source.stray) continue;
        if (o.source.nil) {
            // 307080 has no element that says the station sent nothing: a subset of the identification with
            // every value missing would read as an observation whose every group was '/'. So no subset.
            err << kBufrPrefix << reportName(o.source)
                << ": NIL: not written: the station sent no observation, and 307080 cannot say so\n";
            continue;
        }
        if (o.report.form != ReportForm::Land) {
            err << kBufrPrefix << reportName(o.source)
                << ": not written: only land stations (AAXX) are written\n";
            continue;
        }
        const bool sameBulletin = previous != nullptr && previous->origin.file == o.source.origin.file &&
                                  previous->origin.heading == o.source.origin.heading &&
                                  o.source.origin.heading != nullptr;
        if (!perBulletin || !sameBulletin) flush();
        previous = &o.source;
        ReportContext context;
        context.observedAt = o.version.observedAt;
        if (o.report.stationNumber.isReported())
            context.station = stations.Find(o.report.stationNumber.value);
        context.updateSequence = updateSequenceOf(o.version.revision);
        std::vector<std::string> notes;
        batch.push_back(SubsetOfReport(o.report, context, notes));
        for (const std::string& note : notes)
            err << kBufrPrefix << reportName(o.source) << ": " << note << '\n';
    }
    flush();
    if (std::string reason; !messages.Close(reason)) {
        err << kBufrPrefix << reason << '\n';
        allWritten = false;
    }
    return allWritten ? kExitOk : kExitFailure;
}
