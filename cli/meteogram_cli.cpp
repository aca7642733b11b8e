#include <array>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "chart/meteogram.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/observation_source.h"
#include "cli/option_parser.h"
#include "observation/station_table.h"
#include "platform/image_file.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "vantrel-cli meteogram: ";

// The usage is written out once with the shared options' help in the middle.
std::string meteogramUsage() {
    return std::string(
               "Usage: vantrel-cli meteogram --station IIiii [--from TIME] [--to TIME] [--size WxH] [-C "
               "DIR]\n"
               "                             -o OUT [--store FILE | FILE...]\n"
               "Draws one station's observations over time: weather and cloud symbols, temperature and dew\n"
               "point, sea-level pressure with its tendency, wind barbs and precipitation, on one time axis, "
               "as\n"
               "PNG, SVG or PDF by OUT's ending. Each observation is drawn once, in its current version "
               "(the\n"
               "latest correction); a missing time leaves a gap. FILEs are GTS bulletins or one report per "
               "line\n"
               "('-' or none: standard input).\n"
               "\n") +
           kObservationOptionsHelp +
           "  --size WxH        the picture's size in pixels (SVG units, PDF points), 480x560 to 8192x8192;\n"
           "                    default 1200x1000\n"
           "  -C DIR            read the symbols (DIR/res) and the station table (DIR/data) from DIR\n"
           "  -o OUT            the output file (.png, .svg or .pdf)\n"
           "  --help            show this text\n"
           "--station is needed and names one station. Exit status: 0 when drawn, 1 when the station has no\n"
           "observation or an input, a symbol file or the station table could not be read (the picture is\n"
           "still drawn without it), 2 on a usage error.\n";
}

constexpr std::array<OptionRule, 3> kOwnOptions = {{
    {"--size", OptionKind::LastValueWins},
    {"-C", OptionKind::Value},
    {"-o", OptionKind::Value},
}};
constexpr auto kMeteogramOptions = WithObservationOptions(kOwnOptions);

struct Options {
    ObservationSelection selection;
    std::string station;
    int width = kDefaultMeteogramWidth;
    int height = kDefaultMeteogramHeight;
    std::optional<std::string> directory;
    std::string output;
    ChartFormat format = ChartFormat::Png;
};

std::variant<Options, std::string> meteogramOptions(const ParsedOptions& parsed) {
    Options options;
    std::variant<ObservationSelection, std::string> selection = ReadObservationSelection(parsed);
    if (const auto* problem = std::get_if<std::string>(&selection)) return *problem;
    options.selection = std::move(std::get<ObservationSelection>(selection));
    const std::vector<std::string>& stations = options.selection.query.stations;
    if (stations.empty()) return std::string("the station is needed: --station IIiii");
    if (stations.size() > 1)
        return "a meteogram is of one station; --station names " + std::to_string(stations.size());
    options.station = stations.front();
    if (const auto size = parsed.Value("--size")) {
        const std::optional<std::pair<int, int>> sides = ParsePixelSize(*size);
        if (!sides || sides->first < kLeastMeteogramWidth || sides->first > kMostMeteogramSide ||
            sides->second < kLeastMeteogramHeight || sides->second > kMostMeteogramSide) {
            return "--size needs WIDTHxHEIGHT in pixels, " + std::to_string(kLeastMeteogramWidth) + "x" +
                   std::to_string(kLeastMeteogramHeight) + " to " + std::to_string(kMostMeteogramSide) + "x" +
                   std::to_string(kMostMeteogramSide) + ": '" + *size + "'";
        }
        options.width = sides->first;
        options.height = sides->second;
    }
    options.directory = parsed.Value("-C");
    const std::optional<std::string> output = parsed.Value("-o");
    if (!output) return std::string("the output file is needed: -o OUT");
    const std::optional<ChartFormat> format = ChartFormatOf(*output);
    if (!format) return "the output file must end in .png, .svg or .pdf: '" + *output + "'";
    options.output = *output;
    options.format = *format;
    if (options.selection.store && !parsed.operands.empty()) {
        return std::string("give either --store or input files, not both");
    }
    return options;
}

// What the period asked for adds to "no observation of station X".
std::string periodText(const ObservationQuery& query) {
    std::string text;
    if (query.time) return " at " + FormatUtcTime(*query.time);
    if (query.from) text += " from " + FormatUtcTime(*query.from);
    if (query.to) text += " to " + FormatUtcTime(*query.to);
    return text;
}

// The station's IIiii as its reports give it; -1 for a ship's or mobile station's call sign.
int stationIndexOf(const std::vector<Observation>& observations) {
    for (const Observation& observation : observations) {
        if (observation.report.stationNumber.isReported()) return observation.report.stationNumber.value;
    }
    return -1;
}

}  // namespace

int RunMeteogramCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    const std::string usage = meteogramUsage();
    const CommandText command = {kPrefix, usage};
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kMeteogramOptions, command, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& given = std::get<ParsedOptions>(parsed);
    std::variant<Options, std::string> checked = meteogramOptions(given);
    if (const auto* problem = std::get_if<std::string>(&checked)) {
        return ReportUsageError(err, kPrefix, *problem, usage);
    }
    const Options& options = std::get<Options>(checked);

    // Symbols and data come from -C, or ./ when it has res/, or where the tool is installed.
    const fs::path root = DataRoot(options.directory);

    const ObservationReading reading = LoadObservations(options.selection, given.operands, in, kPrefix, err);
    MeteogramRequest request;
    request.station = options.station;
    request.from = options.selection.query.from;
    request.to = options.selection.query.to;
    request.width = options.width;
    request.height = options.height;
    request.symbolRoot = root;
    int nilOnly = 0;
    for (const Observation& observation : reading.observations) {
        const ObservationVersion& version = observation.version;
        // The current version alone stands for its observation: corrections win, repeats count once.
        if (!version.current || !version.observedAt) continue;
        if (version.nil || observation.source.nil) {
            ++nilOnly;
            continue;
        }
        request.points.push_back(MeteogramPointOf(observation.report, *version.observedAt));
    }
    if (request.points.empty()) {
        // An input that could not be read has been named already, and may be where the station was.
        if (!reading.allRead) return kExitFailure;
        err << kPrefix << "no observation of station " << options.station
            << periodText(options.selection.query);
        if (nilOnly > 0) err << ": its " << nilOnly << (nilOnly == 1 ? " report is NIL" : " reports are NIL");
        err << '\n';
        return kExitFailure;
    }

    // The name and position in the title; without the table the station number alone names it.
    bool tableRead = true;
    try {
        const StationTable stations = StationTable::Load(root / kShippedStationTable);
        const int index = stationIndexOf(reading.observations);
        if (const StationPosition* position = index >= 0 ? stations.Find(index) : nullptr) {
            request.stationName = position->name;
            request.latitude = position->latitude;
            request.longitude = position->longitude;
            request.elevationMetres = position->elevationMetres;
        }
    } catch (const StationTableError& error) {
        err << kPrefix << error.what() << '\n';
        tableRead = false;
    }

    const MeteogramResult drawn = RenderMeteogram(request, options.format);
    for (const std::string& error : drawn.errors) err << kPrefix << error << '\n';
    if (drawn.bytes.empty()) return kExitFailure;
    if (const auto reason = WriteFileAtomically(options.output, drawn.bytes)) {
        ReportFileUnwritable(err, kPrefix, options.output, *reason);
        return kExitFailure;
    }
    // The picture is written without what could not be read, but the run says that something was missing.
    return reading.allRead && tableRead && drawn.errors.empty() ? kExitOk : kExitFailure;
}
