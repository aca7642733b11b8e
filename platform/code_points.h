#pragma once

#include <QChar>
#include <QString>

/// Calls `visit` with each code point of the text in order: a surrogate pair gives the one code point it
/// encodes, and a surrogate without its partner stands for itself (a value from U+D800 to U+DFFF).
template <typename Visit>
void ForEachCodePoint(const QString& text, Visit visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            visit(static_cast<char32_t>(unit));
        }
    }
}
