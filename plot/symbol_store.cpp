#include "plot/symbol_store.h"

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/image.h"
#include "platform/stamp_image.h"

struct SymbolStore::Loaded {
    TBitmap bitmap;                   // empty for a code without a file, a zero-length file or a failure
    std::exception_ptr error;         // the loader's error, thrown again at every use
    std::optional<StampImage> stamp;  // made at the first use on a map
};

SymbolStore::SymbolStore(std::filesystem::path root) : m_root(std::move(root)) {}

SymbolStore::~SymbolStore() = default;

std::optional<std::string> SymbolStore::PathOf(TSymbolFamily family, int code) const {
    std::optional<std::string> path = SymbolFilePath(family, code);
    if (path && !m_root.empty()) path = (m_root / *path).string();
    return path;
}

SymbolStore::Loaded& SymbolStore::load(TSymbolFamily family, int code) {
    const std::pair<int, int> key{static_cast<int>(family), code};
    auto found = m_files.find(key);
    if (found == m_files.end()) {
        auto loaded = std::make_unique<Loaded>();
        if (const std::optional<std::string> path = PathOf(family, code)) {
            ++m_filesRead;
            try {
                loaded->bitmap.LoadFromFile(*path);
            } catch (const Exception& error) {
                loaded->error = std::current_exception();
                m_errors.push_back(error.Message());
            }
        }
        found = m_files.emplace(key, std::move(loaded)).first;
    }
    return *found->second;
}

void SymbolStore::Draw(TImage& image, TSymbolFamily family, int code, int left, int top) {
    const Loaded& loaded = load(family, code);
    if (loaded.error) std::rethrow_exception(loaded.error);
    image.Canvas().Draw(left, top, loaded.bitmap);
}

std::string SymbolOutlinePath(const std::string& bitmapPath) {
    return std::filesystem::path(bitmapPath).replace_extension(".svg").string();
}

const StampImage* SymbolStore::Stamp(TSymbolFamily family, int code) {
    Loaded& loaded = load(family, code);
    if (!loaded.stamp) {
        loaded.stamp.emplace(loaded.bitmap);
        if (const std::optional<std::string> path = PathOf(family, code))
            loaded.stamp->SetOutlineFile(SymbolOutlinePath(*path));
    }
    return loaded.stamp->Empty() ? nullptr : &*loaded.stamp;
}
