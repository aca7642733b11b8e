#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include "cli/cli_commands.h"
#include "decode/synop_decoder.h"
#include "platform/ansi_text.h"

namespace {

constexpr char kDecodeUsage[] =
    "Usage: vantrel-cli decode [REPORT]...\n"
    "Decodes each SYNOP report (FM 12, \"AAXX ...\") and prints its record as one JSON object per line.\n"
    "With no REPORT, reads standard input, one report per line.\n";

void writeDouble(std::ostream& out, double value) {
    // JSON has no NaN or infinity; the decoder's arithmetic cannot produce them, but the output stays valid.
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.write(digits, result.ptr - digits);
}

// The record's 8-bit bytes as the characters U+0000 to U+00FF, in UTF-8 and escaped as JSON requires.
void writeText(std::ostream& out, const char (&field)[10]) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (std::size_t i = 0; i < sizeof field && field[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte == '"' || byte == '\\') {
            out << '\\' << static_cast<char>(byte);
        } else if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
        } else if (byte < 0x80) {
            out << static_cast<char>(byte);
        } else {
            out << static_cast<char>(0xC0 | (byte >> 6)) << static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    out << '"';
}

void writeRecord(std::ostream& out, const TSynopRecord& r) {
    // Keys in the record's declaration order; scripts rely on names and order.
    char separator = '{';
    const auto key = [&](const char* name) {
        out << separator << '"' << name << "\":";
        separator = ',';
    };
    const auto number = [&](const char* name, double value) {
        key(name);
        writeDouble(out, value);
    };
    const auto integer = [&](const char* name, std::int32_t value) {
        key(name);
        out << value;
    };
    const auto text = [&](const char* name, const char(&field)[10]) {
        key(name);
        writeText(out, field);
    };
    integer("StationId", r.StationId);
    number("SeaLevelPressure", r.SeaLevelPressure);
    number("Temperature", r.Temperature);
    number("DewPoint", r.DewPoint);
    number("WindSpeed", r.WindSpeed);
    number("WindDirection", r.WindDirection);
    number("PressureChange", r.PressureChange);
    number("Precipitation", r.Precipitation);
    text("CloudBaseText", r.CloudBaseText);
    text("VisibilityText", r.VisibilityText);
    integer("HumidityFlag", r.HumidityFlag);
    integer("CloudCover", r.CloudCover);
    integer("TendencyCode", r.TendencyCode);
    integer("PrecipitationHours", r.PrecipitationHours);
    integer("PresentWeather", r.PresentWeather);
    integer("PastWeather", r.PastWeather);
    integer("LowCloud", r.LowCloud);
    integer("MiddleCloud", r.MiddleCloud);
    integer("HighCloud", r.HighCloud);
    out << "}\n";
}

void decodeOne(const std::string& utf8Report, std::ostream& out) {
    TSynopRecord record{};
    DecodeSynop(Utf8ToAnsiText(utf8Report).c_str(), record);
    writeRecord(out, record);
}

}  // namespace

int RunDecodeCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    std::vector<std::string> reports;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            out << kDecodeUsage;
            return kExitOk;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            err << "vantrel-cli decode: unknown option '" << arg << "'\n" << kDecodeUsage;
            return kExitUsage;
        } else {
            reports.push_back(arg);
        }
    }

    if (!reports.empty() || optionsEnded) {
        for (const std::string& report : reports) decodeOne(report, out);
    } else {
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            decodeOne(line, out);
        }
    }
    out.flush();
    if (!out) {
        err << "vantrel-cli decode: cannot write the output\n";
        return kExitFailure;
    }
    return kExitOk;
}
