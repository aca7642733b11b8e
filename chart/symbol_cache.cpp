#include "chart/symbol_cache.h"

#include <optional>

#include "platform/bitmap.h"
#include "platform/exceptions.h"

const StampImage* SymbolCache::Get(TSymbolFamily family, int code) {
    const std::pair<int, int> key{static_cast<int>(family), code};
    auto found = m_stamps.find(key);
    if (found == m_stamps.end()) {
        StampImage stamp;
        if (const std::optional<std::string> path = SymbolFilePath(family, code)) {
            TBitmap bitmap;
            ++m_filesRead;
            try {
                bitmap.LoadFromFile(m_root.empty() ? *path : (m_root / *path).string());
                stamp = StampImage(bitmap);
            } catch (const Exception& error) {
                m_errors.push_back(error.Message());
            }
        }
        found = m_stamps.emplace(key, std::move(stamp)).first;
    }
    return found->second.Empty() ? nullptr : &found->second;
}
