#include "platform/ansi_text.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/code_points.h"

namespace {

/// Windows-1252 bytes 0x80 to 0x9F and the code points they stand for; 0 marks a byte the code page leaves
/// unassigned, so that code point (a C1 control) has no byte and becomes '?'.
constexpr std::array<char32_t, 32> kHighControlBlock = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

constexpr char kMissing = '?';
constexpr char32_t kReplacement = 0xFFFD;  // what a broken UTF-8 sequence stands for

char ansiByte(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < kHighControlBlock.size(); ++i) {
        if (kHighControlBlock[i] != 0 && kHighControlBlock[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return kMissing;
}

/// Valid range of the second byte after each UTF-8 lead byte, excluding overlong forms, encoded surrogates
/// and code points above U+10FFFF.
struct Utf8Lead {
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

Utf8Lead utf8Lead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

/// The code points of UTF-8 text. A broken sequence gives one U+FFFD for its longest valid beginning, and
/// the byte that broke it is read again as the start of what follows; a byte that cannot begin a sequence
/// gives one U+FFFD of its own.
template <typename Visit>
void forEachUtf8CodePoint(const std::string& utf8, Visit visit) {
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            visit(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        const Utf8Lead form = utf8Lead(lead);
        if (form.length == 0) {
            visit(kReplacement);
            ++i;
            continue;
        }
        char32_t codePoint = lead & (0xFF >> (form.length + 1));
        std::size_t next = i + 1;
        bool complete = true;
        for (int k = 1; k < form.length; ++k, ++next) {
            if (next >= size) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(utf8[next]);
            const unsigned char low = k == 1 ? form.secondLow : 0x80;
            const unsigned char high = k == 1 ? form.secondHigh : 0xBF;
            if (byte < low || byte > high) {
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        visit(complete ? codePoint : kReplacement);
        i = next;
    }
}

}  // namespace

std::string ToAnsiText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Surrogates, paired (outside the basic plane) or not, have no byte in the code page: one '?' each.
    ForEachCodePoint(text, [&out](char32_t codePoint) { out += ansiByte(codePoint); });
    return out;
}

std::string Utf8ToAnsiText(const std::string& utf8) {
    // Reports are plain ASCII as a rule, and then the bytes are already the 8-bit text.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return utf8;
    }
    std::string out;
    out.reserve(utf8.size());
    forEachUtf8CodePoint(utf8, [&out](char32_t codePoint) { out += ansiByte(codePoint); });
    return out;
}

QString Utf8ToText(const std::string& utf8) {
    QString out;
    out.reserve(static_cast<qsizetype>(utf8.size()));
    forEachUtf8CodePoint(utf8, [&out](char32_t codePoint) {
        if (codePoint > 0xFFFF) {
            out += QChar(QChar::highSurrogate(codePoint));
            out += QChar(QChar::lowSurrogate(codePoint));
        } else {
            out += QChar(static_cast<char16_t>(codePoint));
        }
    });
    return out;
}

QString FromAnsiText(const char* text, std::size_t length) {
    QString out;
    out.reserve(static_cast<qsizetype>(length));
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t codePoint = byte;
        if (byte >= 0x80 && byte < 0xA0 && kHighControlBlock[byte - 0x80] != 0) {
            codePoint = kHighControlBlock[byte - 0x80];
        }
        out += QChar(static_cast<char16_t>(codePoint));
    }
    return out;
}
