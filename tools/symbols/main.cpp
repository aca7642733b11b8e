// vantrel-symbols OUTDIR [--sheet PNG]: writes the station-model symbols to OUTDIR/res/ and, on request, a
// contact sheet of all of them.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image_file.h"
#include "tools/symbols/contact_sheet.h"
#include "tools/symbols/symbol_set.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: vantrel-symbols OUTDIR [--sheet PNG]\n");
    return 2;
}

bool writeFile(const std::filesystem::path& path, const QByteArray& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    return !WriteFileAtomically(path.string(),
                                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::string sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--sheet" && i + 1 < argc) {
            sheetPath = argv[++i];
        } else if (outDir.empty() && !argument.starts_with("-")) {
            outDir = argument;
        } else {
            return usage();
        }
    }
    if (outDir.empty()) return usage();

    for (const SymbolFile& file : GenerateSymbolFiles()) {
        const std::filesystem::path path = std::filesystem::path(outDir) / file.path;
        if (!writeFile(path, file.bytes)) {
            std::fprintf(stderr, "vantrel-symbols: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }

    if (!sheetPath.empty()) {
        // The sheet's labels need fonts, hence an application; it never needs a screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int appArgc = 1;
        QGuiApplication app(appArgc, argv);
        const QImage sheet = RenderContactSheet(RenderSymbols());
        if (const auto reason = WriteImageFile(sheetPath, sheet, ImageFileFormat::PngTrueColour)) {
            std::fprintf(stderr, "vantrel-symbols: cannot write %s: %s\n", sheetPath.c_str(),
                         reason->c_str());
            return 1;
        }
    }
    return 0;
}
