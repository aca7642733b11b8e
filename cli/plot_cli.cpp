#include <QByteArray>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_support.h"
#include "cli/numbered_name.h"
#include "cli/option_parser.h"
#include "cli/report_argument.h"
#include "command/decode_command.h"
#include "platform/ansi_text.h"
#include "platform/exceptions.h"
#include "platform/image.h"
#include "platform/image_file.h"
#include "platform/svg_writer.h"
#include "plot/symbol_store.h"
#include "report/report_input.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPlotUsage[] =
    "Usage: vantrel-cli plot [-C DIR] -o OUT [REPORT]\n"
    "       vantrel-cli plot [-C DIR] --bulletins -o OUT [FILE]...\n"
    "Draws the SYNOP report as a 200 x 200 station model into OUT, as PNG, BMP or SVG by OUT's ending.\n"
    "With no REPORT, or '-', reads standard input, one report per line, and writes one file per line,\n"
    "numbered from 1 through the one integer field in OUT (%d, %i, %04d ...; %% for a percent sign).\n"
    "\n"
    "  -C DIR       read the symbols from DIR/res/ instead of ./res/ (or the installed ones); OUT stays\n"
    "               relative to this directory\n"
    "  -o OUT       the output file (.png, .bmp or .svg)\n"
    "  --bulletins  read the FILEs ('-' or none: standard input) as GTS bulletins and plot each report\n"
    "               into the next numbered OUT; NIL reports are left out\n"
    "  --help       show this text\n";
constexpr char kPrefix[] = "vantrel-cli plot: ";

enum class OutputFormat { Png, Bmp, Svg };

constexpr CommandText kPlot = {kPrefix, kPlotUsage};
constexpr OptionRule kPlotOptions[] = {
    {"-C", OptionKind::Value}, {"-o", OptionKind::Value}, {"--bulletins", OptionKind::Flag}};

std::optional<OutputFormat> formatOf(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    const auto endsWith = [&lower](const char* ending) {
        const std::size_t n = std::strlen(ending);
        return lower.size() > n && lower.compare(lower.size() - n, n, ending) == 0;
    };
    if (endsWith(".png")) return OutputFormat::Png;
    if (endsWith(".bmp")) return OutputFormat::Bmp;
    if (endsWith(".svg")) return OutputFormat::Svg;
    return std::nullopt;
}

bool writeFile(const fs::path& path, std::string_view bytes, std::ostream& err) {
    if (const std::optional<std::string> reason = WriteFileAtomically(path.string(), bytes)) {
        ReportFileUnwritable(err, kPrefix, path.string(), *reason);
        return false;
    }
    return true;
}

// The recorded SVG document, or the picture encoded as PNG or BMP.
bool writePicture(const fs::path& path, const QImage& surface, const SvgRecorder& svg, OutputFormat format,
                  std::ostream& err) {
    if (format == OutputFormat::Svg) return writeFile(path, svg.document(), err);
    const QByteArray bytes =
        EncodeImage(surface, format == OutputFormat::Png ? ImageFileFormat::Png : ImageFileFormat::Bmp);
    return writeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), err);
}

struct PlotOutcome {
    bool symbolsLoaded = true;
    bool written = true;
};

PlotOutcome plotReport(const std::string& utf8Report, const fs::path& outPath, OutputFormat format,
                       SymbolStore& symbols, SvgRecorder::EncodedImages& encodedImages, std::ostream& err) {
    PlotOutcome outcome;
    // The recorder outlives the picture whose canvas reports to it.
    SvgRecorder svg(&encodedImages, symbols.Root());
    TImage image;
    if (format == OutputFormat::Svg) image.SetListener(&svg);
    try {
        RunDecodeCommand(image, Utf8ToText(utf8Report), symbols);
    } catch (const Exception& error) {
        // The error box's text, as the window shows it, and the picture as far as it was drawn.
        err << kPrefix << ErrorBoxText(error.Message()) << '\n';
        outcome.symbolsLoaded = false;
    }
    QImage surface = image.Surface();
    if (surface.isNull()) {
        surface = QImage(TImage::kWidth, TImage::kHeight, QImage::Format_RGB32);
        surface.fill(Qt::white);
    }
    outcome.written = writePicture(outPath, surface, svg, format, err);
    return outcome;
}

}  // namespace

int RunPlotCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::variant<ParsedOptions, int> parsed = ReadOptions(args, kPlotOptions, kPlot, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed)) return *exitCode;
    const ParsedOptions& options = std::get<ParsedOptions>(parsed);
    const bool bulletins = options.Has("--bulletins");
    // With --bulletins every operand is a file; otherwise there is one report at most.
    if (!bulletins && options.operands.size() > 1)
        return ReportUsageError(err, kPrefix, "one REPORT at most; quote the report as one argument",
                                kPlotUsage);
    // "-" is standard input here as everywhere, not a report.
    const std::optional<std::string> report =
        bulletins || options.operands.empty() || options.operands.front() == "-"
            ? std::nullopt
            : std::optional(options.operands.front());
    const std::optional<std::string> directory = options.Value("-C");
    const std::optional<std::string> givenOutput = options.Value("-o");
    if (!givenOutput) return ReportUsageError(err, kPrefix, "the output file is needed: -o OUT", kPlotUsage);
    if (givenOutput->empty())
        return ReportUsageError(err, kPrefix, "the output file name is empty", kPlotUsage);
    const std::string& output = *givenOutput;

    const std::optional<OutputFormat> format = formatOf(output);
    if (!format) {
        return ReportUsageError(
            err, kPrefix, "the output file must end in .png, .bmp or .svg: '" + output + "'", kPlotUsage);
    }
    std::optional<NumberedName> numberedName;
    if (!report) {
        numberedName = ParseNumberedName(output);
        if (!numberedName) {
            const std::string reading =
                bulletins ? "with --bulletins" : "reading reports from standard input";
            return ReportUsageError(err, kPrefix,
                                    reading +
                                        ", OUT needs exactly one integer field such as %d or %04d (and %% "
                                        "for a percent sign): '" +
                                        output + "'",
                                    kPlotUsage);
        }
    }

    if (report) {
        if (const auto note = ReportArgumentNote("plot", 1, *report)) err << kPrefix << *note << '\n';
    }

    // Without -C the symbols come from ./res, or else from where the tool is installed.
    const std::optional<std::string> symbolDirectory =
        directory ? directory : InstalledDataDirectoryUnlessHere();
    if (symbolDirectory) {
        std::error_code error;
        const fs::directory_iterator readable(*symbolDirectory, error);
        if (error) {
            err << kPrefix << "cannot read directory '" << *symbolDirectory << "': " << error.message()
                << '\n';
            return kExitFailure;
        }
    }
    // The symbols are read once for the whole batch; their errors still come with every report.
    SymbolStore symbols(symbolDirectory ? fs::path(*symbolDirectory) : fs::path());
    SvgRecorder::EncodedImages encodedImages;
    if (report) {
        const PlotOutcome outcome = plotReport(*report, output, *format, symbols, encodedImages, err);
        return outcome.symbolsLoaded && outcome.written ? kExitOk : kExitFailure;
    }

    int status = kExitOk;
    if (bulletins) {
        unsigned long long number = 0;
        bool written = true;
        const bool allRead =
            ReadReports(options.operands, in, kPrefix, err, [&](const BulletinReport& source) {
                if (source.nil) return true;
                const PlotOutcome outcome = plotReport(source.text, numberedName->format(++number), *format,
                                                       symbols, encodedImages, err);
                if (!outcome.symbolsLoaded) status = kExitFailure;
                // A file that cannot be written says the next ones cannot either: stop rather than repeat it.
                written = outcome.written;
                return written;
            });
        return allRead && written ? status : kExitFailure;
    }
    unsigned long long number = 0;
    bool written = true;
    std::string reason;
    std::uint64_t notReports = 0;
    const bool read = ReadLines(
        in,
        [&](const std::string& line) {
            if (!BeginsAsLandReport(line)) ++notReports;
            const PlotOutcome outcome =
                plotReport(line, numberedName->format(++number), *format, symbols, encodedImages, err);
            if (!outcome.symbolsLoaded) status = kExitFailure;
            // A file that cannot be written says the next ones cannot either: stop rather than repeat it.
            written = outcome.written;
            return written;
        },
        reason);
    if (const auto note = StandardInputNote("plot", notReports, number)) err << kPrefix << *note << '\n';
    if (!written) return kExitFailure;
    if (!read) {
        ReportInputUnreadable(err, kPrefix, "-", reason);
        return kExitFailure;
    }
    return status;
}
