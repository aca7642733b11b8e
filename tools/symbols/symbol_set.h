#pragma once

// tools/symbols/: draws the 155 symbol files of res/ and their contact sheet. Depends on plot/'s family
// table and platform/; not part of the program, only of how res/ is made and checked.

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "plot/symbol_stamps.h"

/// One drawn station-model symbol, before it is written out.
struct SymbolImage {
    TSymbolFamily family;
    int code;  // the code the file is drawn for: ww, a, N (10 for "/"), CL, CM, CH, W (10: W 3, snow)
    std::string label;  // what the symbol shows, as a code of its WMO table: "ww 99", "a 4", "N 8", "CL 9"
    std::string path;   // the stamp's file for the code, "res/<folder>/<name>.bmp"
    QImage image;       // opaque, white background
};

/// One symbol file as it goes into the res/ tree.
struct SymbolFile {
    std::string path;  // as SymbolImage::path
    QByteArray bytes;  // a 24-bit Windows BMP
};

/// Draws all 155 symbols: weather 00..99, pten 0..8, ccov 0..10, cl, cm and ch 1..9, past 3..10, in that
/// order.
/// Every call gives the same pixels.
std::vector<SymbolImage> RenderSymbols();

/// RenderSymbols() encoded as BMP files; every call gives the same bytes.
std::vector<SymbolFile> GenerateSymbolFiles();
