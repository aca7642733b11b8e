#pragma once

// tools/symbols/: draws the 155 symbols of res/ (a bitmap and a vector form of each) and their contact sheet.
// Depends on plot/'s family table and platform/; not part of the program, only of how res/ is made and
// checked.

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
    std::string vectorPath;  // its vector form's file, "res/<folder>/<name>.svg"
    QByteArray
        vector;  // the vector form: an SVG document of the image's size (tools/symbols/vector_symbol.h)
};

/// One symbol file as it goes into the res/ tree.
struct SymbolFile {
    std::string path;  // as SymbolImage::path or vectorPath
    QByteArray bytes;  // a 24-bit Windows BMP, or the SVG of its vector form
};

/// Draws all 155 symbols: weather 00..99, pten 0..8, ccov 0..10, cl, cm and ch 1..9, past 3..10, in that
/// order.
/// Every call gives the same pixels.
std::vector<SymbolImage> RenderSymbols();

/// RenderSymbols() as files: each symbol's BMP followed by its vector form; every call gives the same bytes.
std::vector<SymbolFile> GenerateSymbolFiles();
