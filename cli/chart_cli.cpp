#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "chart/chart_observation_of.h"
#include "chart/map_projection.h"
#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/numbered_name.h"
#include "cli/observation_source.h"
#include "cli/option_parser.h"
#include "decode/report_decoder.h"
#include "observation/station_table.h"
#include "platform/image_file.h"
#include "platform/paint_surface.h"
#include "report/chart_title.h"
#include "report/report_input.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "vantrel-cli chart: ";
constexpr char kChartUsage[] =
    "Usage: vantrel-cli chart [--area W,E,S,N] [--proj PROJ] [--size WxH] [--stations FILE] [-C DIR]\n"
    "                         [--isobars HPA | --no-isobars] [--isotherms C] [--isallobars HPA]\n"
    "                         [--ids] [--legend] [--scale F] [--time TIME|all] -o OUT\n"
    "                         [--store FILE | FILE...]\n"
    "Draws the observations of one time of the FILEs (GTS bulletins or one report per line; '-' or none:\n"
    "standard input) as station models on a map: a surface chart, as PNG, SVG or PDF by OUT's ending.\n"
    "Each station is drawn once, in its current version (the latest correction). Without --time the chart\n"
    "shows the latest main synoptic hour (00, 06, 12, 18 UTC) with the most stations; --time all draws one\n"
    "chart per time: pages of one PDF, or PNG or SVG files numbered through the integer field in OUT (%d).\n"
    "\n"
    "  --area W,E,S,N    the area in degrees (west above east crosses the antimeridian); default: fitted\n"
    "                    to the stations\n"
    "  --proj PROJ       a PROJ string or projected CRS (\"+proj=lcc ...\", \"EPSG:3035\"); default: chosen\n"
    "                    by the area\n"
    "  --size WxH        the chart's size in pixels (SVG units, PDF points), 320 to 8192; default 1200x900\n"
    "  --stations FILE   station positions to use first: a WIGOS station list (CSV) or a table like\n"
    "                    data/stations.tsv ('-': standard input, the reports then come from FILEs);\n"
    "                    stations it lacks are taken from the shipped table; a bad row is skipped;\n"
    "                    a BUFR subset's own position comes before both\n"
    "  --isobars HPA     isobars of the sea-level pressure every HPA hPa, with H and L; default 4\n"
    "  --no-isobars      no isobars (as --isobars 0)\n"
    "  --isotherms C     isotherms of the air temperature every C degrees Celsius\n"
    "  --isallobars HPA  lines of equal 3-hour pressure change every HPA hPa\n"
    "                    Intervals are 0.5 to 100; the lines come from a Barnes analysis of the stations\n"
    "                    that report the value and are drawn only near them\n"
    "  --ids             the station's identifier (WMO index or call sign) under each model\n"
    "  --legend          a legend in the corner of the map where it hides the fewest models: the units of\n"
    "                    the figures (TT, TdTd degC; PPP tenths of hPa without the leading 9 or 10; ppp\n"
    "                    tenths of hPa in 3 h; VV its code figure), the wind symbol (half barb 5 kt, barb\n"
    "                    10 kt, pennant 50 kt), the intervals of the lines, the projection and a scale bar\n"
    "                    in km, true where it is drawn\n"
    "  --scale F         draw models, texts, symbols and lines F times larger, 0.5 to 4, for big outputs:\n"
    "                    --size 4800x3600 --scale 4 is the default chart at four times the resolution;\n"
    "                    SIZE / F must be at least 320 each way; default 1\n"
    "  -C DIR            read the symbols (DIR/res) and the map and station data (DIR/data) from DIR\n"
    "  -o OUT            the output file (.png, .svg or .pdf)\n"
    "  --verbose         list on standard error the stations left out for lack of room\n"
    "  --help            show this text\n" VANTREL_OBSERVATION_OPTIONS_HELP
    "Where models would collide, the most complete reports are drawn first, spread over the map.\n"
    "Stations without a known position are listed on standard error. Exit status: 0 when a station was\n"
    "drawn, 1 when none could be or symbol files or map data could not be read or the legend did not fit\n"
    "in the map (the chart is still written), 2 on a usage error.\n";
constexpr CommandText kChart = {kPrefix, kChartUsage};
constexpr auto kChartOptions = WithObservationOptions(std::array<OptionRule, 14>{{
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
    {"--verbose", OptionKind::Flag},
    {"--ids", OptionKind::Flag},
    {"--legend", OptionKind::Flag},
    {"--scale", OptionKind::LastValueWins},
}});

struct Options {
    std::optional<ChartArea> area;
    std::optional<std::string> projection;
    int width = kDefaultChartWidth;
    int height = kDefaultChartHeight;
    std::optional<std::string> stations;
    std::optional<std::string> directory;
    std::optional<std::string> output;
    std::vector<std::string> files;
    ObservationSelection selection;
    ChartAnalysis analysis;
    bool verbose = false;
    bool stationIds = false;
    bool legend = false;
    double scale = 1.0;
};

// "1200x900": both sides whole numbers within the chart's limits.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    const std::optional<std::pair<int, int>> size = ParsePixelSize(text);
    if (!size || size->first < kLeastChartSide || size->first > kMostChartSide ||
        size->second < kLeastChartSide || size->second > kMostChartSide) {
        return std::nullopt;
    }
    return size;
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
        } else if (name == "--scale") {
            const char* end = value.data() + value.size();
            const auto read = std::from_chars(value.data(), end, options.scale);
            if (read.ec != std::errc() || read.ptr != end || !(options.scale >= kLeastChartScale) ||
                !(options.scale <= kMostChartScale)) {
                return "--scale needs a factor of 0.5 to 4: '" + value + "'";
            }
        }
    }
    if (options.width / options.scale < kLeastChartSide || options.height / options.scale < kLeastChartSide) {
        return "--size divided by --scale must be at least " + std::to_string(kLeastChartSide) +
               " pixels each way";
    }
    options.projection = parsed.Value("--proj");
    if (options.projection) {
        // Checked before any input is read: a definition PROJ cannot read, or one that is no map (geocent,
        // cart), is the user's to change.
        auto made = MapProjection::Create(*options.projection);
        if (const auto* problem = std::get_if<std::string>(&made)) return "--proj: " + *problem;
    }
    options.stations = parsed.Value("--stations");
    options.directory = parsed.Value("-C");
    options.output = parsed.Value("-o");
    options.verbose = parsed.Has("--verbose");
    options.stationIds = parsed.Has("--ids");
    options.legend = parsed.Has("--legend");
    options.files = parsed.operands;
    auto selection = ReadObservationSelection(parsed);
    if (const auto* problem = std::get_if<std::string>(&selection)) return *problem;
    options.selection = std::get<ObservationSelection>(std::move(selection));
    if (options.selection.store && !options.files.empty())
        return std::string("give either --store or files, not both");
    const bool readsStandardInput =
        !options.selection.store &&
        (options.files.empty() ||
         std::find(options.files.begin(), options.files.end(), "-") != options.files.end());
    if (options.stations == "-" && readsStandardInput)
        return std::string("with --stations -, the reports come from FILEs or --store, not standard input");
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
    // `where` is the report's place in the input, as originText gives it.
    void Add(const std::string& station, const std::string& where) {
        const auto [at, added] = m_reports.try_emplace(station, 0);
        if (added) m_order.push_back({station, where});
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

// What a chart keeps of each report read: what choosing the times, counting what is not drawn, the title
// and the list of unplaced stations need, and the station model's values. The full reading (some kilobytes)
// is dropped as soon as the report is read, so that a million reports fit in a few hundred megabytes.
struct KeptReport {
    std::optional<UtcTime> observedAt;
    std::uint32_t heading = kNone;   // its bulletin's heading in KeptReports::headings
    std::uint32_t unplaced = kNone;  // its entry in KeptReports::unplaced, for a station without a position
    // YY and GG as the report gives them (two figures each), for the title; -1 when not both are given.
    std::int16_t day = -1;
    std::int16_t hour = -1;
    bool nil = false;
    bool current = false;

    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::optional<std::pair<int, int>> DayHour() const {
        if (day < 0) return std::nullopt;
        return std::pair<int, int>(day, hour);
    }
};

struct KeptReports {
    std::vector<KeptReport> reports;
    std::vector<ChartObservation> models;  // one per report; empty for a NIL report
    // The headings of the bulletins read, each shared by its reports.
    std::vector<std::shared_ptr<const BulletinHeading>> headings;
    // Station and place in the input of each report of a station without a known position.
    std::vector<std::pair<std::string, std::string>> unplaced;

    // Takes a report as read; its version is left for the caller to fill in.
    KeptReport& Add(const BulletinReport& source, const SynopReport& report, const StationTable& stations) {
        KeptReport& kept = reports.emplace_back();
        if (source.origin.heading) {
            if (headings.empty() || headings.back() != source.origin.heading)
                headings.push_back(source.origin.heading);
            kept.heading = static_cast<std::uint32_t>(headings.size() - 1);
        }
        kept.nil = source.nil;
        ChartObservation& model = models.emplace_back();
        if (source.nil) return kept;
        if (report.day.isReported() && report.hour.isReported() && report.day.value >= 0 &&
            report.day.value <= 99 && report.hour.value >= 0 && report.hour.value <= 99) {
            kept.day = static_cast<std::int16_t>(report.day.value);
            kept.hour = static_cast<std::int16_t>(report.hour.value);
        }
        model = ChartObservationOf(report, stations);
        if (std::isnan(model.latitude) || std::isnan(model.longitude)) {
            kept.unplaced = static_cast<std::uint32_t>(unplaced.size());
            unplaced.emplace_back(source.station, originText(source.origin));
        }
        return kept;
    }
};

// The times to draw: the one asked for, every one, or by default the latest main synoptic hour with the
// most stations (else the time with the most). Reports without a full time stand for a time of their own
// (nothing): when none has one, that is the only time, as before the reports were dated.
struct ChartTimes {
    std::vector<std::optional<UtcTime>> chosen;
    bool byDefault = false;
    std::string why;
};

// Stations drawable at each time: a current version that is no NIL.
using StationsAtTimes = std::map<std::optional<UtcTime>, std::size_t>;

// About how many reports the files hold, from their sizes, for lists that would otherwise be copied again and
// again as they grow, holding the old copy and the new at once. Room reserved beyond the reports read is
// never touched, so it takes no memory; it is capped, as a file's size is outside data.
std::size_t expectedReports(const std::vector<std::string>& files) {
    constexpr std::uintmax_t kLeastReportBytes = 40;  // a short report with its line end
    constexpr std::uintmax_t kMostReserved = 2'000'000;
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) {
        std::error_code error;
        if (file == "-" || !fs::is_regular_file(file, error)) continue;
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error) bytes += size;
    }
    return static_cast<std::size_t>(std::min(bytes / kLeastReportBytes, kMostReserved));
}

// Keeps of the reports read from files those the query wants, with their versions resolved, and counts the
// stations drawable at each time. Each station has one current version at a time; reports without a time
// are observations of their own, so only there a station can count twice.
StationsAtTimes keepWanted(KeptReports& kept, std::vector<ObservationVersion>& versions,
                           const ObservationQuery& query) {
    ResolveVersions(versions);
    StationsAtTimes counts;
    std::set<std::string> untimed;
    std::size_t w = 0;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const ObservationVersion& v = versions[i];
        if (!query.Wants(v.station, v.observedAt)) continue;
        if (v.current && !kept.reports[i].nil) {
            if (v.observedAt) {
                ++counts[v.observedAt];
            } else if (untimed.insert(v.station).second) {
                ++counts[std::nullopt];
            }
        }
        kept.reports[i].observedAt = v.observedAt;
        kept.reports[i].current = v.current;
        if (w != i) {
            kept.reports[w] = std::move(kept.reports[i]);
            kept.models[w] = std::move(kept.models[i]);
        }
        ++w;
    }
    kept.reports.resize(w);
    kept.models.resize(w);
    versions = {};
    return counts;
}

ChartTimes chartTimes(const StationsAtTimes& stationsAt, const ObservationSelection& selection) {
    ChartTimes times;
    if (selection.query.time) {
        if (stationsAt.count(selection.query.time) > 0) times.chosen.push_back(selection.query.time);
        return times;
    }
    if (selection.allTimes) {
        for (const auto& entry : stationsAt) times.chosen.push_back(entry.first);
        return times;
    }
    const auto isMainHour = [](const std::optional<UtcTime>& time) {
        if (!time) return false;
        const UtcParts p = SplitUtcTime(*time);
        return p.minute == 0 && p.hour % 6 == 0;
    };
    bool anyMain = false;
    for (const auto& entry : stationsAt) anyMain = anyMain || isMainHour(entry.first);
    std::optional<std::optional<UtcTime>> best;
    std::size_t most = 0;
    for (const auto& [time, stations] : stationsAt) {
        if (anyMain && !isMainHour(time)) continue;
        // Later times come later in the map: ">=" keeps the latest of equal counts.
        if (stations >= most) {
            most = stations;
            best = time;
        }
    }
    if (best) times.chosen.push_back(*best);
    times.byDefault = stationsAt.size() > 1;
    times.why = anyMain ? "the latest main hour with the most stations" : "the time with the most stations";
    return times;
}

// "left out for lack of room: 78310 (pixel 412,300)", one line per station, in the order of the input.
void listLeftOut(const ChartRequest& request, const ChartResult& chart, const std::optional<UtcTime>& time,
                 std::ostream& err) {
    for (std::size_t i = 0; i < chart.placements.size() && i < request.stations.size(); ++i) {
        if (chart.placements[i].outcome != StationOutcome::LeftOut) continue;
        err << kPrefix << "left out for lack of room: " << request.stations[i].station << " (pixel "
            << chart.placements[i].x << "," << chart.placements[i].y << ")";
        if (time) err << " at " << FormatUtcTime(*time);
        err << '\n';
    }
}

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
    const fs::path root = DataRoot(options.directory);

    StationTable stations;
    try {
        stations = StationTable::Load(root / kShippedStationTable);
    } catch (const StationTableError& error) {
        // Sea and mobile reports carry their own position; land stations will be listed as unplaced.
        err << kPrefix << error.what() << '\n';
    }
    if (options.stations) {
        try {
            stations.Overlay(*options.stations == "-" ? StationTable::Load(in, "standard input")
                                                      : StationTable::Load(*options.stations));
        } catch (const StationTableError& error) {
            err << kPrefix << error.what() << '\n';
            return kExitFailure;
        }
    }
    for (const std::string& warning : stations.Warnings()) err << kPrefix << warning << '\n';

    ChartRequest base;
    base.width = options.width;
    base.height = options.height;
    base.area = options.area;
    base.projection = options.projection;
    base.symbolRoot = root;
    base.dataRoot = root;
    base.analysis = options.analysis;
    base.stationIds = options.stationIds;
    base.legend = options.legend;
    base.scale = options.scale;

    // Files are read once, keeping of each report only what the charts need, so that the chosen time's
    // footer can count the others. A store is asked for its times first and then for the observations of
    // each time drawn alone: it may hold years.
    ObservationSelection everyTime = options.selection;
    everyTime.query.time.reset();
    KeptReports kept;
    StationsAtTimes stationsAt;
    bool allRead = true;
    if (options.selection.store) {
        const auto stored = LoadObservationTimes(everyTime, kPrefix, err);
        if (!stored) return kExitFailure;
        for (const ObservationTimeCount& entry : *stored) stationsAt[entry.time] = entry.stations;
        if (stored->empty()) {
            err << kPrefix << "no report to draw\n";
            return kExitFailure;
        }
    } else {
        std::vector<ObservationVersion> versions;
        const std::size_t expected = expectedReports(options.files);
        versions.reserve(expected);
        kept.reports.reserve(expected);
        kept.models.reserve(expected);
        allRead = ForEachObservation(
            options.files, in, kPrefix, err, everyTime.dates,
            [&](const BulletinReport& source, const SynopReport& report, ObservationVersion version) {
                kept.Add(source, report, stations);
                versions.push_back(std::move(version));
            });
        stationsAt = keepWanted(kept, versions, everyTime.query);
    }
    const ChartTimes times = chartTimes(stationsAt, options.selection);
    if (!options.selection.store && kept.reports.empty()) {
        // An input that could not be read, or held no report, has been named: an area to fit the chart to
        // would only be a second, wrong reason.
        if (allRead) err << kPrefix << "no report to draw\n";
        return kExitFailure;
    }
    if (times.chosen.empty() && !options.selection.query.time) {
        err << kPrefix << "no report to draw: every report is NIL\n";
        return kExitFailure;
    }
    if (times.chosen.empty()) {
        err << kPrefix << "no observation at " << FormatUtcTime(*options.selection.query.time) << '\n';
        return kExitFailure;
    }
    const ChartFormat format = *ChartFormatOf(*options.output);
    std::optional<NumberedName> numbered;
    const bool many = times.chosen.size() > 1;
    if (many && format != ChartFormat::Pdf) {
        numbered = ParseNumberedName(*options.output);
        if (!numbered) {
            return ReportUsageError(err, kPrefix,
                                    "with --time all, OUT needs exactly one integer field such as %d or %04d "
                                    "(or a .pdf ending, one page per time): '" +
                                        *options.output + "'",
                                    kChartUsage);
        }
    }
    std::optional<PaintSurface> document;
    if (many && format == ChartFormat::Pdf) {
        document.emplace(SurfaceFormat::Pdf, base.width, base.height, QString::fromLatin1("Vantrel charts"));
    }

    int drawn = 0;
    bool written = true;
    bool complete = true;                   // no symbol file or map data was missing
    std::size_t reportsOfEarlierTimes = 0;  // taken from `kept` by the pages before
    for (std::size_t page = 0; page < times.chosen.size(); ++page) {
        const std::optional<UtcTime>& time = times.chosen[page];
        ChartRequest request = base;
        ChartTitle title;
        UnplacedStations unplaced;
        bool anyDrawable = false;
        if (options.selection.store) {
            ObservationSelection oneTime = options.selection;
            oneTime.query.time = time;
            ObservationReading reading = LoadObservations(oneTime, {}, in, kPrefix, err);
            if (!reading.allRead) return kExitFailure;
            kept = {};
            reportsOfEarlierTimes = 0;
            for (const Observation& o : reading.observations) {
                KeptReport& report = kept.Add(o.source, o.report, stations);
                report.observedAt = o.version.observedAt;
                report.current = o.version.current;
            }
        }
        // The reports of this time leave `kept`; on the last page its models are moved to the request whole.
        const bool lastPage = page + 1 == times.chosen.size();
        const std::size_t reportsRead = reportsOfEarlierTimes + kept.reports.size();
        std::size_t reportsAtTime = 0;
        std::size_t w = 0;
        for (std::size_t i = 0; i < kept.reports.size(); ++i) {
            KeptReport& report = kept.reports[i];
            if (report.observedAt != time) {
                if (!lastPage) {
                    if (w != i) {
                        kept.reports[w] = std::move(report);
                        kept.models[w] = std::move(kept.models[i]);
                    }
                    ++w;
                }
                continue;
            }
            ++reportsAtTime;
            if (!report.current) {
                ++request.replacedVersions;
                continue;
            }
            title.Add(report.heading == KeptReport::kNone ? nullptr : kept.headings[report.heading].get(),
                      report.DayHour());
            if (report.nil) continue;
            anyDrawable = true;
            if (report.unplaced != KeptReport::kNone) {
                const auto& [station, where] = kept.unplaced[report.unplaced];
                unplaced.Add(station, where);
                ++request.stationsWithoutPosition;
                continue;
            }
            if (lastPage) {
                if (w != i) kept.models[w] = std::move(kept.models[i]);
                ++w;
            } else {
                request.stations.push_back(std::move(kept.models[i]));
            }
        }
        request.reportsOfOtherTimes = static_cast<int>(reportsRead - reportsAtTime);
        reportsOfEarlierTimes += reportsAtTime;
        kept.reports.resize(w);
        kept.models.resize(w);
        if (lastPage) {
            request.stations = std::move(kept.models);
            kept = {};
        }
        if (time) title.SetTime(*time, page == 0 && times.byDefault ? times.why : std::string());
        request.title = title.Text();
        unplaced.List(err);
        if (!anyDrawable && !request.area && !many) {
            err << kPrefix << "no report to draw: every report is NIL\n";
            return kExitFailure;
        }
        if (page > 0 && document) document->NewPage();
        request.pdfDocument = document ? &*document : nullptr;
        const ChartResult chart = RenderChart(request, format);
        for (const std::string& error : chart.errors) err << kPrefix << error << '\n';
        complete = complete && chart.errors.empty();
        if (options.verbose) listLeftOut(request, chart, many ? time : std::nullopt, err);
        if (document) {
            drawn += chart.drawn;
            continue;
        }
        if (chart.bytes.empty()) return kExitFailure;
        const std::string name = numbered ? numbered->format(page + 1) : *options.output;
        // A chart on which nothing could be drawn replaces no earlier good one.
        if (chart.drawn == 0) {
            err << kPrefix << "no station could be drawn" << (many ? " at " + FormatUtcTime(*time) : "")
                << '\n';
            continue;
        }
        if (const auto reason = WriteFileAtomically(name, chart.bytes)) {
            ReportFileUnwritable(err, kPrefix, name, *reason);
            written = false;
            continue;
        }
        drawn += chart.drawn;
    }
    if (document) {
        const EncodedFile file = document->Finish();
        if (!file.error.empty()) {
            err << kPrefix << file.error << '\n';
            return kExitFailure;
        }
        if (drawn > 0) {
            if (const auto reason = WriteFileAtomically(*options.output, file.bytes)) {
                ReportFileUnwritable(err, kPrefix, *options.output, *reason);
                return kExitFailure;
            }
        }
    }
    if (drawn == 0) {
        if (many || document) err << kPrefix << "no station could be drawn\n";
        return kExitFailure;
    }
    return allRead && written && complete ? kExitOk : kExitFailure;
}
