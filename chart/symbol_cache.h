#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/stamp_image.h"
#include "plot/symbol_stamps.h"

/// The symbol files one chart uses, each loaded once through the platform's bitmap loader however many
/// stations show it. A file that cannot be loaded is tried once: its loader message is kept and the symbol
/// is left out wherever it would go.
class SymbolCache {
  public:
    /// Symbols are read from res/ under `symbolRoot`; an empty root means the current directory.
    explicit SymbolCache(std::filesystem::path symbolRoot) : m_root(std::move(symbolRoot)) {}

    /// The stamp for the family's code, or nullptr when the family has no file for the code or the file
    /// could not be loaded.
    const StampImage* Get(TSymbolFamily family, int code);

    /// The loader's messages, one per file that failed, in the order met.
    const std::vector<std::string>& Errors() const { return m_errors; }
    /// How many files were read.
    int FilesRead() const { return m_filesRead; }

  private:
    std::filesystem::path m_root;
    std::map<std::pair<int, int>, StampImage> m_stamps;  // by family and code; an empty stamp for a failure
    std::vector<std::string> m_errors;
    int m_filesRead = 0;
};
