#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

/// An optional number in less room than std::optional: a chart holds one model per station, and a million
/// stations are drawn. The number is kept as `Stored`, in units of 1 / kScale of `Value` (rounded to the
/// nearest); one stored value that no number takes (the smallest integer, or not a number) stands for none.
/// It reads and is written as a std::optional<Value>. A number the stored type cannot hold (beyond
/// +-3276.7 in tenths in an int16, say) is kept as none: the chart draws nothing for a value that large.
template <class Value, class Stored, int kScale = 1>
class PackedOptional {
  public:
    constexpr PackedOptional() = default;
    constexpr PackedOptional(std::nullopt_t) {}
    PackedOptional(Value value) { assign(value); }
    template <class Other>
    PackedOptional(const std::optional<Other>& value) {
        if (value) assign(static_cast<Value>(*value));
    }

    bool has_value() const {
        if constexpr (std::is_floating_point_v<Stored>) {
            return !std::isnan(m_stored);
        } else {
            return m_stored != kNone;
        }
    }
    explicit operator bool() const { return has_value(); }
    /// The number; only where has_value().
    Value operator*() const {
        if constexpr (kScale == 1) {
            return static_cast<Value>(m_stored);
        } else {
            // Dividing, not multiplying by 0.1: n / 10.0 is the very double the decoder gives for n tenths.
            return static_cast<Value>(m_stored) / kScale;
        }
    }
    Value value() const { return std::optional<Value>(*this).value(); }
    Value value_or(Value fallback) const { return has_value() ? **this : fallback; }
    void reset() { m_stored = kNone; }
    operator std::optional<Value>() const {
        return has_value() ? std::optional<Value>(**this) : std::nullopt;
    }
    friend bool operator==(const PackedOptional& a, const std::optional<Value>& b) {
        return std::optional<Value>(a) == b;
    }

  private:
    static constexpr Stored kNone = std::is_floating_point_v<Stored>
                                        ? std::numeric_limits<Stored>::quiet_NaN()
                                        : std::numeric_limits<Stored>::lowest();

    void assign(Value value) {
        if constexpr (std::is_floating_point_v<Stored>) {
            m_stored = static_cast<Stored>(value);
        } else {
            const double scaled = std::round(static_cast<double>(value) * kScale);
            const bool fits = scaled > static_cast<double>(std::numeric_limits<Stored>::lowest()) &&
                              scaled <= static_cast<double>(std::numeric_limits<Stored>::max());
            m_stored = fits ? static_cast<Stored>(scaled) : kNone;
        }
    }

    Stored m_stored = kNone;
};

/// Degrees Celsius and the like, kept to a tenth (as reported): +-3276.7 at most.
using OptionalTenths = PackedOptional<double, std::int16_t, 10>;
/// A code figure of a WMO code table (0 to 99), -127 to 127 at most.
using OptionalCode = PackedOptional<int, std::int8_t>;

/// One station's observation as a surface chart plots it. Every value is optional: an absent value, or one
/// outside its code table or beyond any plausible size, draws nothing. The values are packed (see
/// PackedOptional), as a chart may hold a million of them: the temperatures, the pressure, its change and
/// the wind direction are kept to a tenth, the codes in a byte.
struct ChartObservation {
    std::string station;  ///< IIiii or the call sign, UTF-8; names the model in the SVG output
    /// Degrees, north positive; not a number (the default) while unknown.
    double latitude = std::numeric_limits<double>::quiet_NaN();
    /// Degrees, east positive; not a number (the default) while unknown.
    double longitude = std::numeric_limits<double>::quiet_NaN();

    /// ff, in full: knots come from m/s, whose figures are no tenths of a knot.
    PackedOptional<double, double> windSpeedKnots;
    PackedOptional<double, std::int32_t, 10> seaLevelPressureHpa;  ///< PPPP, to a tenth
    OptionalTenths airTemperatureC;                                ///< TTT
    OptionalTenths dewPointC;                                      ///< TdTdTd
    OptionalTenths pressureChangeHpa;     ///< ppp over the last 3 hours, negative for a fall
    OptionalTenths windDirectionDegrees;  ///< dd, true north; 0 calm

    OptionalCode visibilityCode;   ///< VV as sent, 00-50 and 56-99 (WMO 4377)
    OptionalCode tendency;         ///< a, 0-8 (WMO 0200)
    OptionalCode presentWeather;   ///< ww, 0-99 (WMO 4677); wawa (WMO 4680) when automaticWeather
    OptionalCode pastWeather1;     ///< W1, 0-9 (WMO 4561); Wa1 (WMO 4531) when automaticWeather
    OptionalCode pastWeather2;     ///< W2, 0-9; Wa2 when automaticWeather
    OptionalCode totalCloudOktas;  ///< N, 0-9; 10 when reported as '/'
    OptionalCode lowCloud;         ///< CL, 0-9 (WMO 0513)
    OptionalCode middleCloud;      ///< CM, 0-9 (WMO 0515)
    OptionalCode highCloud;        ///< CH, 0-9 (WMO 0509)
    OptionalCode lowCloudAmount;   ///< Nh, 0-9 oktas
    OptionalCode cloudBaseCode;    ///< h, 0-9 (WMO 1600)

    bool windVariable = false;      ///< dd 99: no one direction, so no wind symbol to point
    bool automaticStation = false;  ///< ix 4-7: an automatic station, marked as such on the chart
    bool automaticWeather = false;  ///< the weather figures are wawa, Wa1, Wa2 (ix 7), not ww, W1, W2
    /// Snow or ice lies on the ground: a snow depth sss or a state of the ground with snow E' was reported.
    bool snowOnGround = false;
};
