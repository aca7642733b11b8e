#include "plot/station_model.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/ansi_text.h"
#include "platform/image.h"
#include "platform/regional_settings.h"
#include "plot/symbol_stamps.h"
#include "plot/truncation.h"
#include "plot/wind_barb.h"

namespace {

// The decoder builds tenths as tens * 10 + units + tenths * 0.1, which lands a few ulps off the tenth it
// means (0.1 * 3 is 0.30000000000000004). Cutting such a value toward minus infinity as it stands would
// turn -0.3 into -0.4, so a product within this relative distance of a whole number counts as that number.
// Beyond 5e8 tenths the distance reaches half a tenth and the cut becomes a rounding; no field gets there.
constexpr double kWholeTenthTolerance = 1e-9;
// The general number format keeps at most this many significant digits.
constexpr int kSignificantDigits = 15;

struct Offset {
    double dx;
    double dy;
};

// Font colours, 0x00BBGGRR.
constexpr TColor kStationIdColor = 0x000000;    // black
constexpr TColor kTemperatureColor = 0x0000AA;  // dark red
constexpr TColor kWeatherColor = 0x555555;      // grey: weather stamps and visibility
constexpr TColor kDewPointColor = 0xAA0000;     // dark blue
constexpr TColor kPressureColor = 0x119911;     // green: pressure and its change
constexpr TColor kCloudColor = 0x333333;        // dark grey: cloud base, tendency and cloud stamps

// Top-left corners relative to the station point, in pixels.
constexpr Offset kStationIdAt{-12, -62};
constexpr Offset kTemperatureAt{-40, -30};
constexpr Offset kNegativeTemperatureAt{-45, -30};
constexpr Offset kPresentWeatherAt{-30, -12};
constexpr Offset kPastWeatherAt{6, 9};
constexpr Offset kDewPointAt{-40, 12};
constexpr Offset kNegativeDewPointAt{-45, 12};
constexpr Offset kPressureAt{17, -30};
constexpr Offset kPressureChangeAt{35, -8};
constexpr Offset kNegativePressureChangeAt{30, -8};
constexpr Offset kTendencyAt{10, -8};
constexpr Offset kCloudCoverAt{-5, -5};
constexpr Offset kLowCloudAt{-10, 8};
constexpr Offset kMiddleCloudAt{-10, -28};
constexpr Offset kHighCloudAt{-10, -48};
// The visibility text ends 40 px left of the station point and the cloud-base text at it, each taken as
// 4 px per character; the text is never measured.
constexpr double kVisibilityRight = -40;
constexpr double kVisibilityTop = -8;
constexpr double kCloudBaseRight = 0;
constexpr double kCloudBaseTop = 30;
constexpr double kCharacterWidth = 4;

// HumidityFlag: what group 2 carried.
constexpr std::int32_t kDewPointReported = 0;
constexpr std::int32_t kHumidityReported = 1;

// The record's texts are 8-bit and zero-terminated within their ten characters; n counts the characters
// before the terminator.
template <std::size_t N>
std::size_t textLength(const char (&field)[N]) {
    return strnlen(field, N);
}

template <std::size_t N>
QString recordText(const char (&field)[N]) {
    return FromAnsiText(field, textLength(field));
}

class Layout {
  public:
    Layout(TImage& image, double x, double y) : m_image(image), m_x(x), m_y(y) {}

    int left(double dx) const { return TruncToInt32(m_x + dx); }
    int top(double dy) const { return TruncToInt32(m_y + dy); }

    void setFontColor(TColor color) { m_image.Canvas().SetFontColor(color); }
    void text(const QString& text, Offset at) { textAt(text, at.dx, at.dy); }
    void textAt(const QString& text, double dx, double dy) {
        m_image.Canvas().TextOut(left(dx), top(dy), text);
    }
    void stamp(TSymbolFamily family, int code, Offset at) {
        DrawSymbolStamp(m_image, family, code, left(at.dx), top(at.dy));
    }
    void weatherStamp(int code, Offset at) { DrawWeatherSymbol(left(at.dx), top(at.dy), code, m_image); }

  private:
    TImage& m_image;
    double m_x;
    double m_y;
};

}  // namespace

QString FormatTenths(double v, const QString& decimalSymbol) {
    const double tenths = v * 10.0;
    const double nearestWhole = std::round(tenths);
    const double keptTenths =
        std::fabs(tenths - nearestWhole) <= kWholeTenthTolerance * std::fmax(1.0, std::fabs(tenths))
            ? nearestWhole
            : std::floor(tenths);
    if (keptTenths == 0.0) return QStringLiteral("0");  // negative zero included
    const double shown = keptTenths * 0.1;

    // Locale-independent, unlike printf, so the separator is only ever the one asked for.
    char digits[64];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, shown, std::chars_format::general, kSignificantDigits);
    QString text = QString::fromLatin1(digits, static_cast<qsizetype>(written.ptr - digits));
    text.replace(QLatin1Char('.'), decimalSymbol);
    return text;
}

QString FormatTenths(double v) { return FormatTenths(v, DecimalSymbol()); }

void DrawStationModel(TImage& image, double x, double y, TSynopRecord record) {
    const QString decimalSymbol = DecimalSymbol();
    const auto tenths = [&decimalSymbol](double v) { return FormatTenths(v, decimalSymbol); };
    Layout layout(image, x, y);

    layout.setFontColor(kStationIdColor);
    layout.text(QString::number(record.StationId), kStationIdAt);

    layout.setFontColor(kTemperatureColor);
    layout.text(tenths(record.Temperature), record.Temperature < 0 ? kNegativeTemperatureAt : kTemperatureAt);

    layout.setFontColor(kWeatherColor);
    layout.weatherStamp(record.PresentWeather, kPresentWeatherAt);
    layout.weatherStamp(record.PastWeather, kPastWeatherAt);
    layout.textAt(recordText(record.VisibilityText),
                  kVisibilityRight - kCharacterWidth * static_cast<double>(textLength(record.VisibilityText)),
                  kVisibilityTop);

    layout.setFontColor(kDewPointColor);
    if (record.HumidityFlag == kDewPointReported) {
        layout.text(tenths(record.DewPoint), record.DewPoint < 0 ? kNegativeDewPointAt : kDewPointAt);
    } else if (record.HumidityFlag == kHumidityReported) {
        layout.text(tenths(record.DewPoint) + QStringLiteral(" %"), kDewPointAt);
    }

    layout.setFontColor(kPressureColor);
    layout.text(tenths(record.SeaLevelPressure), kPressureAt);
    layout.text(tenths(record.PressureChange),
                record.PressureChange < 0 ? kNegativePressureChangeAt : kPressureChangeAt);

    layout.setFontColor(kCloudColor);
    layout.textAt(recordText(record.CloudBaseText),
                  kCloudBaseRight - kCharacterWidth * static_cast<double>(textLength(record.CloudBaseText)),
                  kCloudBaseTop);
    layout.stamp(sfTendency, record.TendencyCode, kTendencyAt);
    layout.stamp(sfCloudCover, record.CloudCover, kCloudCoverAt);
    layout.stamp(sfLowCloud, record.LowCloud, kLowCloudAt);
    layout.stamp(sfMiddleCloud, record.MiddleCloud, kMiddleCloudAt);
    layout.stamp(sfHighCloud, record.HighCloud, kHighCloudAt);

    // The staff angle is counted from +x on screen, the wind direction from north.
    DrawWindBarb(record.WindSpeed, TruncToInt32(record.WindDirection - 90.0), TruncToInt32(x),
                 TruncToInt32(y), image);
}
