#include <algorithm>
#include <charconv>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "chart/chart_observation_of.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/option_parser.h"
#include "decode/report_decoder.h"
#include "observation/station_table.h"
#include "platform/image_file.h"
#include "report/chart_title.h"
#include "report/report_input.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "vantrel-cli chart: ";
constexpr char kChartUsage[] =
    "Usage: vantrel-cli chart [--area W,E,S,N] [--proj PROJ] [--size WxH] [--stations FILE] [-C DIR]\n"
    "                         [--isobars HPA | --no-isobars] [--isotherms C] [--isallobars HPA]\n"
    "                         -o OUT [FILE]...\n"
    "Draws every report of the FILEs (GTS bulletins or one report per line; '-' or none: standard input)\n"
    "as a station model on a map: a surface chart, as PNG, SVG or PDF by OUT's ending.\n"
    "\n"
    "  --area W,E,S,N    the area in degrees (west above east crosses the antimeridian); default: fitted\n"
    "                    to the stations\n"
    "  --proj PROJ       a PROJ string or projected CRS (\"+proj=lcc ...\", \"EPSG:3035\"); default: chosen\n"
    "                    by the area\n"
    "  --size WxH        the chart's size in pixels (SVG units, PDF points), 320 to 8192; default 1200x900\n"
    "  --stations FILE   station positions to use first: a WIGOS station list (CSV) or a table like\n"
    "                    data/stations.tsv; stations it lacks are taken from the shipped table\n"
    "  --isobars HPA     isobars of the sea-level pressure every HPA hPa, with H and L; default 4\n"
    "  --no-isobars      no isobars (as --isobars 0)\n"
    "  --isotherms C     isotherms of the air temperature every C degrees Celsius\n"
    "  --isallobars HPA  lines of equal 3-hour pressure change every HPA hPa\n"
    "                    Intervals are 0.5 to 100; the lines come from a Barnes analysis of the stations\n"
    "                    that report the value and are drawn only near them\n"
    "  -C DIR            read the symbols (DIR/res) and the map and station data (DIR/data) from DIR\n"
    "  -o OUT            the output file (.png, .svg or .pdf)\n"
    "  --help            show this text\n"
    "Stations without a known position are listed on standard error. Exit status: 0 when a station was\n"
    "drawn, 1 when none could be, 2 on a usage error.\n";
constexpr CommandText kChart = {kPrefix, kChartUsage};
constexpr OptionRule kChartOptions[] = {
    {"--area", OptionKind::LastValueWins},
    {"--proj", OptionKind::Value},
    {"--size", OptionKind::LastValueWins},
    {"--stations", OptionKind::Value},
    {"-C", OptionKind::Value},
    {"-o", OptionKind::Value},
    {"--isobars", OptionKind::LastValueWins},
    {"--no-isobars", OptionKind::Flag},
    {"--isotherms", OptionKind::LastValueWins},
    {"--isallobars", OptionKind::LastValueWins},
};

struct Options {
    std::optional<ChartArea> area;
    std::optional<std::string> projection;
    int width = kDefaultChartWidth;
    int height = kDefaultChartHeight;
    std::optional<std::string> stations;
    std::optional<std::string> directory;
    std::optional<std::string> output;
    std::vector<std::string> files;
    ChartAnalysis analysis;
};

// "1200x900": both sides whole numbers within the chart's limits.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos) return std::nullopt;
    int width = 0;
    int height = 0;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + cross, width);
    const auto second = std::from_chars(text.data() + cross + 1, end, height);
    if (first.ec != std::errc() || first.ptr != text.data() + cross || second.ec != std::errc() ||
        second.ptr != end) {
        return std::nullopt;
    }
    if (width < kLeastChartSide || width > kMostChartSide || height < kLeastChartSide ||
        height > kMostChartSide) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

// An interval of the analysis: a number from kLeastAnalysisInterval to kMostAnalysisInterval, or 0 for
// none.
std::variant<std::optional<double>, std::string> parseInterval(std::string_view option,
                                                               const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    if (read.ec == std::errc() && read.ptr == end && value == 0) return std::optional<double>();
    if (read.ec != std::errc() || read.ptr != end || !(value >= kLeastAnalysisInterval) ||
        !(value <= kMostAnalysisInterval)) {
        return std::string(option) + " needs an interval of 0.5 to 100, or 0 for none: '" + text + "'";
    }
    return std::optional<double>(value);
}

// The options as the chart wants them; --area and --size are checked in the order given.
std::variant<Options, std::string> chartOptions(const ParsedOptions& parsed) {
    Options options;
    for (const auto& [name, value] : parsed.given) {
        if (name == "--area") {
            const auto area = ParseArea(value);
            if (const auto* problem = std::get_if<std::string>(&area)) return "--area: " + *problem;
            options.area = std::get<ChartArea>(area);
        } else if (name == "--size") {
            const auto size = parseSize(value);
            if (!size) {
                return "--size needs WIDTHxHEIGHT in pixels, each " + std::to_string(kLeastChartSide) +
                       " to " + std::to_string(kMostChartSide) + ": '" + value + "'";
            }
            options.width = size->first;
            options.height = size->second;
        } else if (name == "--isobars" || name == "--isotherms" || name == "--isallobars") {
            const auto interval = parseInterval(name, value);
            if (const auto* problem = std::get_if<std::string>(&interval)) return *problem;
            (name == "--isobars"     ? options.analysis.isobarIntervalHpa
             : name == "--isotherms" ? options.analysis.isothermIntervalC
                                     : options.analysis.isallobarIntervalHpa) =
                std::get<std::optional<double>>(interval);
        } else if (name == "--no-isobars") {
            options.analysis.isobarIntervalHpa.reset();
        }
    }
    options.projection = parsed.Value("--proj");
    options.stations = parsed.Value("--stations");
    options.directory = parsed.Value("-C");
    options.output = parsed.Value("-o");
    options.files = parsed.operands;
    if (!options.output) return std::string("the output file is needed: -o OUT");
    if (!ChartFormatOf(*options.output)) {
        return "the output file must end in .png, .svg or .pdf: '" + *options.output + "'";
    }
    return options;
}

std::string originText(const ReportOrigin& origin) {
    return (origin.file == "-" ? std::string("standard input") : origin.file) + " line " +
           std::to_string(origin.line);
}

// Stations without a known position, listed once each: a day of hourly bulletins would name a station in
// every one of its reports.
class UnplacedStations {
  public:
    void Add(const BulletinReport& source) {
        const auto [at, added] = m_reports.try_emplace(source.station, 0);
        if (added) m_order.push_back({source.station, originText(source.origin)});
        ++at->second;
    }

    // "no known position for station 78999 (WX.00 line 12)", or "(3 reports, the first at WX.00 line 12)".
    void List(std::ostream& err) const {
        for (const auto& [station, first] : m_order) {
            const int count = m_reports.at(station);
            err << kPrefix << "no known position for station " << station << " (";
            if (count > 1) err << count << " reports, the first at ";
            err << first << ")\n";
        }
    }

  private:
    std::map<std::string, int> m_reports;
    std::vector<std::pair<std::string, std::string>> m_order;  // station, where its first report was
};

}  // namespace

int RunChartCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kChartOptions, kChart, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const std::variant<Options, std::string> checked = chartOptions(std::get<ParsedOptions>(parsed));
    if (const auto* usage = std::get_if<std::string>(&checked))
        return ReportUsageError(err, kPrefix, *usage, kChartUsage);
    const Options& options = std::get<Options>(checked);

    // Symbols and data come from -C, or ./ when it has res/, or where the tool is installed.
    const std::optional<std::string> installed =
        options.directory ? std::nullopt : InstalledDataDirectoryUnlessHere();
    const fs::path root = options.directory ? fs::path(*options.directory)
                          : installed       ? fs::path(*installed)
                                            : fs::path();

    StationTable stations;
    try {
        stations = StationTable::Load(root / kShippedStationTable);
    } catch (const StationTableError& error) {
        // Sea and mobile reports carry their own position; land stations will be listed as unplaced.
        err << kPrefix << error.what() << '\n';
    }
    if (options.stations) {
        try {
            stations.Overlay(StationTable::Load(*options.stations));
        } catch (const StationTableError& error) {
            err << kPrefix << error.what() << '\n';
            return kExitFailure;
        }
    }
    for (const std::string& warning : stations.Warnings()) err << kPrefix << warning << '\n';

    ChartRequest request;
    request.width = options.width;
    request.height = options.height;
    request.area = options.area;
    request.projection = options.projection;
    request.analysis = options.analysis;
    request.symbolRoot = root;
    request.dataRoot = root;

    ChartTitle title;
    UnplacedStations unplaced;
    SynopReport report;
    const bool allRead = ReadReports(options.files, in, kPrefix, err, [&](const BulletinReport& source) {
        if (source.nil) {
            title.Add(source, nullptr);
            return true;
        }
        DecodeReport(source.text, report);
        title.Add(source, &report);
        ChartObservation observation = ChartObservationOf(report, stations);
        if (std::isnan(observation.latitude) || std::isnan(observation.longitude)) {
            unplaced.Add(source);
            ++request.stationsWithoutPosition;
            return true;
        }
        request.stations.push_back(std::move(observation));
        return true;
    });
    request.title = title.Text();
    unplaced.List(err);
    if (request.stations.empty() && request.stationsWithoutPosition == 0 && !request.area) {
        // An input that could not be read, or held no report, has been named: an area to fit the chart to
        // would only be a second, wrong reason. NIL reports alone are the one case still to be told.
        if (allRead) err << kPrefix << "no report to draw: every report is NIL\n";
        return kExitFailure;
    }

    const ChartResult chart = RenderChart(request, *ChartFormatOf(*options.output));
    for (const std::string& error : chart.errors) err << kPrefix << error << '\n';
    if (chart.bytes.empty()) return kExitFailure;
    if (const auto reason = WriteFileAtomically(*options.output, chart.bytes)) {
        ReportFileUnwritable(err, kPrefix, *options.output, *reason);
        return kExitFailure;
    }
    if (chart.drawn == 0) {
        err << kPrefix << "no station could be drawn\n";
        return kExitFailure;
    }
    return allRead ? kExitOk : kExitFailure;
}
