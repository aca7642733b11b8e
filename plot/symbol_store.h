#pragma once

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plot/symbol_stamps.h"

class StampImage;
class TImage;

/// The file of a symbol's vector form, beside its bitmap: "res/weather/99.bmp" gives "res/weather/99.svg".
std::string SymbolOutlinePath(const std::string& bitmapPath);

/// The symbol files under one folder, the one that holds res/. Each file is read through the platform's
/// bitmap loader at its first use and kept while the store lives, so that a batch of plots or a chart reads
/// it once however many stations show it. A file that failed to load keeps its error: drawing it fails
/// again with the same error, so that every plot still reports it. Used on the thread that plots; not
/// copyable.
class SymbolStore {
  public:
    /// Symbols are read from res/ under `root`; an empty root reads res/ of the current directory, as the
    /// window does.
    explicit SymbolStore(std::filesystem::path root = {});
    ~SymbolStore();
    SymbolStore(const SymbolStore&) = delete;
    SymbolStore& operator=(const SymbolStore&) = delete;

    /// The folder the store reads res/ from; empty for the current directory.
    const std::filesystem::path& Root() const { return m_root; }

    /// The path the family's file for the code is read from ("res/..." under the root), or nothing when the
    /// family has no file for the code. Touches no file.
    std::optional<std::string> PathOf(TSymbolFamily family, int code) const;

    /// Draws the family's file for the code opaque, at its own size, with its top-left corner at (left,
    /// top). A code without a file, or a zero-length file, draws nothing. Throws the loader's EFOpenError,
    /// EInvalidGraphic or EReadError, at the file's first use and at every later one.
    void Draw(TImage& image, TSymbolFamily family, int code, int left, int top);

    /// The family's stamp for the code, made ready for a map; nullptr when the family has no file for the
    /// code or the file could not be loaded (its loader message is then in Errors()). The stamp holds the
    /// symbol's vector form when the SVG beside the file (SymbolOutlinePath) is one of the stamp's size.
    const StampImage* Stamp(TSymbolFamily family, int code);

    /// The loader's messages, one per file that failed, in the order met.
    const std::vector<std::string>& Errors() const { return m_errors; }
    /// How many files were read.
    int FilesRead() const { return m_filesRead; }

  private:
    struct Loaded;

    Loaded& load(TSymbolFamily family, int code);

    std::filesystem::path m_root;
    std::map<std::pair<int, int>, std::unique_ptr<Loaded>> m_files;  // by family and code
    std::vector<std::string> m_errors;
    int m_filesRead = 0;
};
