#pragma once

#include <QImage>
#include <vector>

#include "tools/symbols/symbol_set.h"

/// All symbols on one white sheet, family by family: each at four times its size (nearest neighbour) inside
/// a thin frame that shows the stamp's extent, at its own size beside it, and labelled with its WMO code
/// and file. Writes text, so a QGuiApplication must exist; the text depends on the fonts installed.
QImage RenderContactSheet(const std::vector<SymbolImage>& symbols);
