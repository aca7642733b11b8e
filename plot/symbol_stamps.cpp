#include "plot/symbol_stamps.h"

#include <array>
#include <exception>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/image.h"

const SymbolFamilyFiles& FilesOf(TSymbolFamily family) {
    for (const SymbolFamilyFiles& files : kSymbolFamilies) {
        if (files.family == family) return files;
    }
    return kSymbolFamilies.front();  // every enumerator has its row; the test of the table says so
}

std::optional<std::string> SymbolFilePath(TSymbolFamily family, int code) {
    const SymbolFamilyFiles& files = FilesOf(family);
    if (files.family != family || code < files.firstCode || code > files.lastCode) return std::nullopt;
    const int fileNumber = family == sfTendency ? kTendencyFileNumber[static_cast<std::size_t>(code)] : code;
    std::string number = std::to_string(fileNumber);
    if (static_cast<int>(number.size()) < files.nameDigits) {
        number.insert(0, static_cast<std::size_t>(files.nameDigits) - number.size(), '0');
    }
    std::string path = "res/";
    path.append(files.folder).append("/").append(number).append(".bmp");
    return path;
}

void DrawSymbolStamp(TImage& image, TSymbolFamily family, int code, int left, int top) {
    const std::optional<std::string> path = SymbolFilePath(family, code);
    if (path && SymbolBatch::Current() != nullptr) {
        image.Canvas().Draw(left, top, SymbolBatch::Current()->Load(*path));
        return;
    }
    // The bitmap lives on this frame, so it is released when the loader throws as well.
    TBitmap bitmap;
    if (path) bitmap.LoadFromFile(*path);
    image.Canvas().Draw(left, top, bitmap);
}

namespace {
SymbolBatch* currentBatch = nullptr;
}  // namespace

struct SymbolBatch::Loaded {
    TBitmap bitmap;
    std::exception_ptr error;
};

SymbolBatch::SymbolBatch() : m_outer(currentBatch) { currentBatch = this; }

SymbolBatch::~SymbolBatch() { currentBatch = m_outer; }

SymbolBatch* SymbolBatch::Current() { return currentBatch; }

const TBitmap& SymbolBatch::Load(const std::string& path) {
    auto found = m_files.find(path);
    if (found == m_files.end()) {
        auto loaded = std::make_unique<Loaded>();
        try {
            loaded->bitmap.LoadFromFile(path);
        } catch (...) {
            loaded->error = std::current_exception();
        }
        found = m_files.emplace(path, std::move(loaded)).first;
    }
    if (found->second->error) std::rethrow_exception(found->second->error);
    return found->second->bitmap;
}

void DrawWeatherSymbol(int left, int top, int code, TImage& image) {
    DrawSymbolStamp(image, sfWeather, code, left, top);
}
