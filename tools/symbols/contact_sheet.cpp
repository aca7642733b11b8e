#include "tools/symbols/contact_sheet.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr int kZoom = 4;
constexpr int kMargin = 16;
constexpr int kCellWidth = 118;
constexpr int kLabelHeight = 30;
constexpr int kTitleHeight = 28;
constexpr int kColumns = 10;

// The title of each family's section, after the family's folder.
struct Section {
    TSymbolFamily family;
    const char* title;
};

constexpr Section kSections[] = {
    {sfWeather, "present weather ww, WMO code table 4677 (the 200 x 200 model's W1W2 too)"},
    {sfTendency, "pressure tendency characteristic a, WMO code table 0200 (file K holds the a shown)"},
    {sfCloudCover, "total cloud cover N in oktas, WMO code table 2700 (9 sky obscured, 10 for N = /)"},
    {sfLowCloud, "low cloud CL, WMO code table 0513"},
    {sfMiddleCloud, "middle cloud CM, WMO code table 0515"},
    {sfHighCloud, "high cloud CH, WMO code table 0509"},
    {sfPastWeather, "past weather W1W2 on the chart, WMO code table 4561 (10: W = 3 as blowing snow)"},
};

std::vector<const SymbolImage*> familyOf(const std::vector<SymbolImage>& symbols, TSymbolFamily family) {
    std::vector<const SymbolImage*> members;
    for (const SymbolImage& symbol : symbols) {
        if (symbol.family == family) members.push_back(&symbol);
    }
    return members;
}

int rowHeight(const std::vector<const SymbolImage*>& members) {
    int tallest = 0;
    for (const SymbolImage* symbol : members) tallest = std::max(tallest, symbol->image.height());
    return tallest * kZoom + kLabelHeight + 8;
}

}  // namespace

QImage RenderContactSheet(const std::vector<SymbolImage>& symbols) {
    int height = kMargin;
    for (const Section& section : kSections) {
        const auto members = familyOf(symbols, section.family);
        const int rows = (static_cast<int>(members.size()) + kColumns - 1) / kColumns;
        height += kTitleHeight + rows * rowHeight(members);
    }
    height += kMargin;
    const int width = 2 * kMargin + kColumns * kCellWidth;

    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);

    int top = kMargin;
    for (const Section& section : kSections) {
        const auto members = familyOf(symbols, section.family);
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(kMargin, top, width - 2 * kMargin, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromStdString(std::string(FilesOf(section.family).folder) + "/: " + section.title));
        painter.setFont(font);
        top += kTitleHeight;

        const int cellHeight = rowHeight(members);
        for (int i = 0; i < static_cast<int>(members.size()); ++i) {
            const SymbolImage& symbol = *members[i];
            const int left = kMargin + (i % kColumns) * kCellWidth;
            const int cellTop = top + (i / kColumns) * cellHeight;
            const QImage zoomed = symbol.image.scaled(symbol.image.size() * kZoom, Qt::IgnoreAspectRatio,
                                                      Qt::FastTransformation);
            painter.setPen(QColor(200, 200, 255));
            painter.drawRect(left, cellTop, zoomed.width() + 1, zoomed.height() + 1);
            painter.drawImage(left + 1, cellTop + 1, zoomed);
            painter.drawImage(left + zoomed.width() + 8, cellTop + 1, symbol.image);

            const std::string file = symbol.path.substr(std::string_view("res/").size());
            painter.setPen(Qt::black);
            painter.drawText(QRect(left, cellTop + zoomed.height() + 3, kCellWidth - 4, kLabelHeight),
                             Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(symbol.label + "\n" + file));
        }
        top += ((static_cast<int>(members.size()) + kColumns - 1) / kColumns) * cellHeight;
    }
    return sheet;
}
