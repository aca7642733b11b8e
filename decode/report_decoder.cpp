#include "decode/report_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "decode/code_tables.h"
#include "decode/text_scan.h"

namespace {

// Texts chosen by a condition are written as string_view literals, so that their length is known when
// compiling rather than counted on every call.
using namespace std::string_view_literals;

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kMetresPerFoot = 0.3048;
// Above this a wind speed is more likely a coding slip than an observation.
constexpr double kMaxPlausibleWindMs = 75.0;

using text_scan::equalsIgnoringCase;
using text_scan::isDigit;

/// Characters of a group for a message: printable ASCII as it stands, everything else as \xNN, so that
/// garbage bytes in a report never reach a terminal or a file as control characters.
void appendQuoted(std::string& out, std::string_view chars) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : chars) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
}

void appendNumber(std::string& out, double value, int decimals) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void appendInt(std::string& out, long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

/// A run of digits of a group: all digits gives a number, all '/' "not reported", anything else invalid.
/// It notes where its characters are instead of holding them, which keeps it small enough to travel in a
/// register; only messages need the characters.
struct Field {
    ValueState state = ValueState::Absent;
    std::uint8_t from = 0;   // first character in the group (fields lie within a group's first five)
    std::uint8_t count = 0;  // characters; fewer than asked for when the group is too short
    int value = 0;

    bool ok() const { return state == ValueState::Reported; }
    /// The characters of the field in `group`, the group it was read from.
    std::string_view chars(std::string_view group) const { return group.substr(from, count); }
};

// A field that runs past the end of its group: what there is of it is invalid.
[[gnu::noinline]] Field shortField(std::string_view group, std::size_t from) {
    const std::size_t start = std::min(from, group.size());
    return {ValueState::Invalid, static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(group.size() - start), 0};
}

// Called for nearly every character of a report, so it reads each character once and decides at the end.
// Always inlined: with its place and length known at the call, it shrinks to a few instructions per
// character.
[[gnu::always_inline]] inline Field field(std::string_view group, std::size_t from, std::size_t count) {
    if (from > group.size() || group.size() - from < count) [[unlikely]]
        return shortField(group, from);
    bool digits = true;
    bool solidi = true;
    int value = 0;
    for (const char c : std::string_view(group.data() + from, count)) {
        digits = digits && isDigit(c);
        solidi = solidi && c == '/';
        value = value * 10 + (c - '0');  // meaningful only when every character is a digit
    }
    const ValueState state = digits   ? ValueState::Reported
                             : solidi ? ValueState::NotReported
                                      : ValueState::Invalid;
    return {state, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(count), digits ? value : 0};
}

bool allDigitsOrSolidi(std::string_view group) {
    return std::all_of(group.begin(), group.end(), [](char c) { return isDigit(c) || c == '/'; });
}

template <class T>
void setReported(Observed<T>& target, T value) {
    target.state = ValueState::Reported;
    target.value = value;
}

template <class T>
void setFrom(Observed<T>& target, Field f, T value) {
    if (f.state == ValueState::Reported) {
        setReported(target, value);
    } else if (f.state == ValueState::NotReported) {
        target.state = ValueState::NotReported;
    }
}

// A code figure into its common value: the row's code when the figure is in its table, "not reported" for
// solidi, and the value left as it was otherwise.
void setFromCode(Observed<int>& target, const CodeRow* row, Field f) {
    if (row != nullptr) {
        setReported(target, row->code);
    } else if (f.state == ValueState::NotReported) {
        target.state = ValueState::NotReported;
    }
}

// The code tables below whose figures stand for a computed value set it and its meaning straight into the
// element. (Handing both back in a small struct made the compiler write the meaning out in two halves and
// read it back whole, a stall on every group.)

// Height of the base of a cloud, hshs (code table 1677), in metres; 90-99 are the ranges of h (code table
// 1600), given by their lower bound. False for 51 to 55, which the table does not use.
bool setCloudHeight(Element& e, int hs) {
    if (hs <= 50) {
        e.value = 30.0 * hs;
        e.meaning = hs == 0 ? "less than 30 m"sv : "in steps of 30 m"sv;
    } else if (hs <= 55) {
        return false;
    } else if (hs <= 80) {
        e.value = 300.0 * (hs - 50);
        e.meaning = "in steps of 300 m";
    } else if (hs <= 88) {
        e.value = 9000.0 + 1500.0 * (hs - 80);
        e.meaning = "in steps of 1500 m";
    } else if (hs == 89) {
        e.value = 21000;
        e.meaning = "greater than 21000 m";
    } else {
        const codes::HeightRange& range = codes::kCloudBaseHeights[hs - 90];
        e.value = range.lowerM;
        // 1677 words its lowest range as an upper bound alone.
        e.meaning = hs == 90 ? "less than 50 m"sv : range.meaning;
    }
    return true;
}

// Horizontal visibility, VV (code table 4377), in metres. False for 51 to 55, which the table does not use.
bool setVisibility(Element& e, int vv) {
    static constexpr double kShort[] = {0, 50, 200, 500, 1000, 2000, 4000, 10000, 20000, 50000};
    static constexpr std::string_view kShortMeaning[] = {
        "less than 50 m", "50 m", "200 m", "500 m", "1 km", "2 km", "4 km", "10 km", "20 km", "50 km or more",
    };
    if (vv == 0) {
        e.value = 0;
        e.meaning = "less than 100 m";
    } else if (vv <= 50) {
        e.value = 100.0 * vv;
        e.meaning = "in steps of 100 m";
    } else if (vv <= 55) {
        return false;
    } else if (vv <= 80) {
        e.value = 1000.0 * (vv - 50);
        e.meaning = "in steps of 1 km";
    } else if (vv <= 88) {
        e.value = 30000.0 + 5000.0 * (vv - 80);
        e.meaning = "in steps of 5 km";
    } else if (vv == 89) {
        e.value = 70000;
        e.meaning = "greater than 70 km";
    } else {
        e.value = kShort[vv - 90];
        e.meaning = kShortMeaning[vv - 90];
    }
    return true;
}

// Amount of precipitation, RRR (code table 3590), in millimetres.
void setPrecipitation(Element& e, int rrr) {
    if (rrr == 0) {
        e.value = 0;
        e.meaning = "nil";
    } else if (rrr <= 988) {
        e.value = rrr;
    } else if (rrr == 989) {
        e.value = 989;
        e.meaning = "989 mm or more";
    } else if (rrr == 990) {
        e.value = 0;
        e.meaning = "trace";
    } else {
        e.value = (rrr - 990) / 10.0;
        e.meaning = "tenths of a millimetre";
    }
}

/// Which forms a section-3 9SpSpspsp group takes that this reader interprets (code table 3778).
enum class NineKind : std::uint8_t {
    Time,
    Speed,
    Direction,
    SeaStateForce,
    SeaStateVisibility,
    FreshSnow,
    PresentWeather
};

struct NineRow {
    int indicator;  // the three digits 9SpSp sp
    std::string_view form;
    NineKind kind;
    std::string_view name;
};

// 3778: the 9SpSpspsp groups interpreted here; the others are kept as sent.
constexpr NineRow kNineRows[] = {
    {900, "900tt", NineKind::Time, "time_of_commencement_of_present_weather"},
    {901, "901tt", NineKind::Time, "time_of_ending_of_present_weather"},
    {902, "902tt", NineKind::Time, "time_of_commencement_of_next_phenomenon"},
    {903, "903tt", NineKind::Time, "time_of_ending_of_next_phenomenon"},
    {904, "904tt", NineKind::Time, "time_of_occurrence_of_next_phenomenon"},
    {907, "907tt", NineKind::Time, "period_of_next_group"},
    {910, "910ff", NineKind::Speed, "highest_gust_10_min"},
    {911, "911ff", NineKind::Speed, "highest_gust_past_weather_period"},
    {912, "912ff", NineKind::Speed, "highest_mean_wind_speed_10_min"},
    {913, "913ff", NineKind::Speed, "mean_wind_speed_period_of_next_group"},
    {915, "915dd", NineKind::Direction, "wind_direction_supplementary"},
    {920, "920SFx", NineKind::SeaStateForce, "state_of_sea"},
    {921, "921SFx", NineKind::SeaStateForce, "state_of_sea"},
    {924, "924SVs", NineKind::SeaStateVisibility, "state_of_sea"},
    {931, "931ss", NineKind::FreshSnow, "fresh_snow_depth"},
    {960, "960ww", NineKind::PresentWeather, "present_weather_supplementary"},
    {961, "961ww", NineKind::PresentWeather, "present_weather_supplementary"},
};

// The radiation groups j5FFFF that follow 55SSS, 553SS and the 554/555 groups, by j5.
constexpr std::string_view kRadiationNames[] = {
    "net_radiation_positive",  "net_radiation_negative",       "global_solar_radiation",
    "diffuse_solar_radiation", "downward_long_wave_radiation", "upward_long_wave_radiation",
    "short_wave_radiation",
};
constexpr std::string_view kHourRadiationForms[] = {"0FFFF", "1FFFF", "2FFFF", "3FFFF",
                                                    "4FFFF", "5FFFF", "6FFFF"};
constexpr std::string_view kDayRadiationForms[] = {"0F24F24F24F24", "1F24F24F24F24", "2F24F24F24F24",
                                                   "3F24F24F24F24", "4F24F24F24F24", "5F24F24F24F24",
                                                   "6F24F24F24F24"};

// The four groups that carry a temperature as snTTT.
struct TemperatureGroup {
    std::string_view name;    // the element
    std::string_view symbol;  // TTT in messages
    std::string_view words;   // the value in a message
    bool dewPoint;            // may be 29UUU instead, is checked against the air temperature
};
constexpr TemperatureGroup kAirTemperature{"air_temperature", "TTT", "air temperature", false};
constexpr TemperatureGroup kDewPoint{"dew_point", "TdTdTd", "dew point", true};
constexpr TemperatureGroup kMaximumTemperature{"maximum_temperature", "TxTxTx", "temperature", false};
constexpr TemperatureGroup kMinimumTemperature{"minimum_temperature", "TnTnTn", "temperature", false};

// Whose ff was 99, which decides where the 00fff that follows goes.
enum class HighSpeedOwner : std::uint8_t {
    Wind,        // Nddff: the wind speed
    Gust,        // 910ff, 911ff: a gust
    OtherSpeed,  // 912ff, 913ff: a mean speed, which the common values have no place for
};

// Ordering of the groups of a section: each group kind has a rank; a rank lower than one already seen is
// out of order, a rank seen before is a repeat unless the kind may be repeated.
struct SectionOrder {
    int lastRank = -1;
    std::string_view lastForm;
    std::uint32_t seen = 0;

    void reset() { *this = SectionOrder{}; }
};

class Decoder {
  public:
    Decoder(SynopReport& report, std::size_t count) : m_r(report), m_count(count) {}

    void run();

  private:
    SynopReport& m_r;
    std::size_t m_count;  // groups before the end of the report
    CommonValues& m_v = m_r.values;
    std::size_t m_index = 0;   // the group being decoded
    std::string_view m_group;  // its characters: read many times per group, so found once
    ReportGroup* m_g = nullptr;
    bool m_take = true;  // whether this group's values go into the common values
    int m_section = 0;
    // Until iRixhVV and Nddff are read (or a section start ends section 1 early): they are known by their
    // place, so a 222 that begins them starts no section 2.
    bool m_positional = true;
    SectionOrder m_order;

    // Section 1 facts needed by later checks.
    std::size_t m_indicatorGroup = SIZE_MAX;  // iRixhVV
    int m_iR = -1;
    int m_ix = -1;
    int m_n = -1;
    bool m_expectHighSpeed = false;  // ff 99 of Nddff or of a 91x group: 00fff follows
    HighSpeedOwner m_highSpeedOwner = HighSpeedOwner::Wind;
    std::size_t m_windGroup = SIZE_MAX;  // Nddff
    bool m_windWantsHighSpeed = false;
    bool m_windGotHighSpeed = false;
    std::size_t m_latitudeElement = SIZE_MAX;
    std::size_t m_precipitationGroup[2] = {SIZE_MAX, SIZE_MAX};  // 6RRRtR of sections 1 and 3
    std::size_t m_weatherGroup = SIZE_MAX;

    // Section 3: the radiation groups after a 55-group, j5 rising.
    bool m_inRadiation = false;
    bool m_radiationDaily = false;
    int m_lastRadiationDigit = -1;
    int m_radiationOnly = -1;  // 4 after 55407/55408/55507/55508
    std::string_view m_radiationSpecialName;

    std::size_t groupCount() const { return m_count; }
    // The splitter made every group lie inside the text, so no bounds check is needed here.
    std::string_view text(std::size_t i) const {
        const ReportGroup& g = m_r.groups[i];
        return std::string_view(m_r.text.data() + g.offset, g.length);
    }
    std::string_view current() const { return m_group; }

    void begin(int section, std::string_view form) {
        m_g = &m_r.groups[m_index];
        m_g->section = static_cast<std::uint8_t>(section);
        m_g->form = form;
        m_g->firstElement = static_cast<std::uint32_t>(m_r.elements.size());
        m_take = true;
    }
    void finish() {
        m_g->elementCount = static_cast<std::uint32_t>(m_r.elements.size()) - m_g->firstElement;
        ++m_index;
        m_group = m_index < m_count ? text(m_index) : std::string_view();
    }
    void flag(GroupStatus status, std::string_view message);
    // A message in pieces, appended one after the other rather than joined into a temporary first.
    void flag(GroupStatus status, std::initializer_list<std::string_view> pieces);
    // Raises the status of a group (by default the current one) and readies its message for one more
    // problem.
    std::string& openMessage(ReportGroup& g, GroupStatus status);
    std::string& openMessage(GroupStatus status);
    std::string& keepRaw();

    Element& push(std::string_view name, std::string_view unit, ValueState state, double value, int code,
                  std::string_view codeTable, std::string_view meaning);
    Element& pushGrowing(const Element& e);
    Element& add(std::string_view name, std::string_view unit);
    void addNumber(std::string_view name, std::string_view unit, Field f, double value);
    const CodeRow* addCode(std::string_view name, std::string_view symbol, const CodeTable& table, Field f);
    void addRaw(std::string_view name, Field f);
    Element& addDirection(std::string_view name, Field f, bool wind);
    bool checkDigits(std::string_view symbol, Field f);
    bool checkLength(std::size_t length);
    bool place(int rank, bool repeatable);
    bool beginPlaced(int section, std::string_view form, int rank, bool repeatable);
    bool placeBadly(int rank, bool repeat);
    const CodeRow* addUncoded(std::string_view name, std::string_view symbol, const CodeTable& table,
                              Field f);

    // The messages of the checks above, kept apart so that the checks stay small on the common path.
    void codeNotInTable(std::string_view symbol, const CodeTable& table, Field f);
    void nonDigit(std::string_view symbol, Field f);
    void wrongLength(std::size_t length);
    void repeated();
    void outOfOrder();

    double toMetresPerSecond(double speed) const;
    void speedElement(std::string_view name, Field f, std::string_view symbol);
    void takeGust(int speed);

    // Section 0.
    void decodeSectionZero();
    void decodeDayHourWind();
    void decodeLatitude();
    void decodeLongitude();
    void decodeMarsden();
    void decodeElevation();
    void decodeStationNumber();

    // Section 1.
    void decodeSectionOneGroup();
    void decodeIndicators();
    void decodeCloudAndWind();
    void decodeHighSpeed();
    void decodeTemperature(const TemperatureGroup& kind, Observed<double>& target);
    void decodeStationPressure();
    void decodePressureOrGeopotential();
    void decodeTendency();
    void decodePrecipitation(int sectionIndex);
    void decodeWeather();
    void decodeClouds();
    void decodeExactTime();

    // Section 2.
    void decodeSectionTwoGroup();
    // Section 3.
    void decodeSectionThreeGroup();
    void decodeRadiation(int digit);
    void decodeFiveGroup();
    void decodeNineGroup();
    // Section 4.
    void decodeSectionFourGroup();

    // Every group is asked first whether it starts a section, so the quick test is made here.
    bool decodeHeader() {
        const std::string_view g = current();
        if ((g.size() != 3 && g.size() != 5) || g[0] != g[1] || g[1] != g[2]) return false;
        return decodeSectionStart();
    }
    bool decodeSectionStart();
    void notPlaced(std::string_view why);
    void finalChecks();
    void problemAt(std::size_t group, GroupStatus status, std::initializer_list<std::string_view> pieces);
};

// The report counts its groups by status as the statuses are raised, so the verdict needs no pass over the
// groups of its own. Every group starts as Decoded, which is not counted.
void countStatus(ReportVerdict& verdict, GroupStatus status, int change) {
    switch (status) {
        case GroupStatus::Decoded:
            break;
        case GroupStatus::Suspicious:
            verdict.suspicious += change;
            break;
        case GroupStatus::Invalid:
            verdict.invalid += change;
            break;
        case GroupStatus::NotPlaced:
            verdict.notPlaced += change;
            break;
    }
}

void raiseStatus(ReportVerdict& verdict, ReportGroup& g, GroupStatus status) {
    if (status <= g.status) return;
    countStatus(verdict, g.status, -1);
    countStatus(verdict, status, 1);
    g.status = status;
}

std::string& Decoder::openMessage(ReportGroup& g, GroupStatus status) {
    raiseStatus(m_r.verdict, g, status);
    if (!g.message.empty()) g.message += "; ";
    return g.message;
}

std::string& Decoder::openMessage(GroupStatus status) { return openMessage(*m_g, status); }

void Decoder::flag(GroupStatus status, std::string_view message) { openMessage(status) += message; }

void Decoder::flag(GroupStatus status, std::initializer_list<std::string_view> pieces) {
    std::string& m = openMessage(status);
    for (const std::string_view piece : pieces) m += piece;
}

// A group left to regional or national rules is placed and sound as far as the code form goes: its status
// stays as it is, and the message says why its content was not interpreted.
std::string& Decoder::keepRaw() {
    m_g->keptRaw = true;
    return openMessage(GroupStatus::Decoded);
}

void Decoder::problemAt(std::size_t group, GroupStatus status,
                        std::initializer_list<std::string_view> pieces) {
    std::string& m = openMessage(m_r.groups[group], status);
    for (const std::string_view piece : pieces) m += piece;
}

// Appends an element to the report's list. The list is sized for the text up front, so it nearly always has
// room: that case is written out on its own, so that it compiles to the stores of the members and nothing to
// save or restore around them; growing the list is kept out of line. The element is built whole rather than
// value-initialised and then filled, which would clear all of it first.
inline Element& Decoder::push(std::string_view name, std::string_view unit, ValueState state, double value,
                              int code, std::string_view codeTable, std::string_view meaning) {
    std::vector<Element>& list = m_r.elements;
    if (list.size() == list.capacity()) [[unlikely]]
        return pushGrowing(Element{name, unit, state, value, code, codeTable, meaning});
    list.push_back(Element{name, unit, state, value, code, codeTable, meaning});
    return list.back();
}

[[gnu::noinline]] Element& Decoder::pushGrowing(const Element& e) {
    m_r.elements.push_back(e);
    return m_r.elements.back();
}

Element& Decoder::add(std::string_view name, std::string_view unit) {
    return push(name, unit, ValueState::Absent, 0.0, -1, {}, {});
}

void Decoder::addNumber(std::string_view name, std::string_view unit, Field f, double value) {
    Element& e = add(name, unit);
    e.state = f.state;
    if (f.ok()) e.value = value;
}

// A figure found in its table is the common case and is handled here alone, so that it needs no frame;
// everything else goes to addUncoded.
const CodeRow* Decoder::addCode(std::string_view name, std::string_view symbol, const CodeTable& table,
                                Field f) {
    const CodeRow* row = f.ok() ? table.find(f.value) : nullptr;
    if (row == nullptr) [[unlikely]]
        return addUncoded(name, symbol, table, f);
    push(name, "", ValueState::Reported, f.value, f.value, table.number, row->meaning);
    return row;
}

// The element of a code figure that is not reported, not a number or not in its table. Kept out of line (the
// compiler would otherwise fold it back into addCode, which would then need a frame for every figure).
[[gnu::noinline]] const CodeRow* Decoder::addUncoded(std::string_view name, std::string_view symbol,
                                                     const CodeTable& table, Field f) {
    if (!f.ok()) {
        push(name, "", f.state, 0.0, -1, table.number, {});
        checkDigits(symbol, f);
    } else {
        push(name, "", ValueState::Invalid, f.value, f.value, table.number, {});
        codeNotInTable(symbol, table, f);
    }
    return nullptr;
}

void Decoder::codeNotInTable(std::string_view symbol, const CodeTable& table, Field f) {
    std::string& m = openMessage(GroupStatus::Invalid);
    m += symbol;
    m += " = ";
    m += f.chars(current());
    m += " is not in code table ";
    m += table.number;
}

void Decoder::addRaw(std::string_view name, Field f) {
    Element& e = add(name, "");
    e.state = f.state;
    if (f.ok()) {
        e.value = f.value;
        e.code = f.value;
    }
}

// dd or dwdw (code table 0877): tens of degrees, 99 for variable. `wind` chooses the words of the messages
// (dd, "a wind direction") over those of a swell (dw, "a direction"). The element is returned for Nddff,
// which adds calm and its common values.
Element& Decoder::addDirection(std::string_view name, Field f, bool wind) {
    Element& e = add(name, "deg");
    e.state = f.state;
    e.codeTable = "0877";
    if (!f.ok()) {
        checkDigits(wind ? "dd"sv : "dwdw"sv, f);
        return e;
    }
    e.code = f.value;
    if (f.value <= 36) {
        e.value = 10.0 * f.value;
    } else if (f.value == 99) {
        e.state = ValueState::NotReported;
        e.meaning = "variable, or all directions";
    } else {
        e.state = ValueState::Invalid;
        flag(GroupStatus::Invalid, {wind ? "dd = "sv : "dw = "sv, f.chars(current()),
                                    wind ? " is not a wind direction (code table 0877: 00 to 36, or 99)"sv
                                         : " is not a direction (code table 0877: 00 to 36, or 99)"sv});
    }
    return e;
}

bool Decoder::checkDigits(std::string_view symbol, Field f) {
    if (f.state != ValueState::Invalid) [[likely]]
        return true;
    nonDigit(symbol, f);
    return false;
}

void Decoder::nonDigit(std::string_view symbol, Field f) {
    std::string& m = openMessage(GroupStatus::Invalid);
    m += symbol;
    m += " = \"";
    appendQuoted(m, f.chars(current()));
    m += "\": a non-digit where a digit must be";
}

bool Decoder::checkLength(std::size_t length) {
    if (current().size() == length) [[likely]]
        return true;
    wrongLength(length);
    return false;
}

void Decoder::wrongLength(std::size_t length) {
    const std::string_view g = current();
    std::string& m = openMessage(GroupStatus::Invalid);
    m += '"';
    appendQuoted(m, g);
    m += "\" has ";
    appendInt(m, static_cast<long>(g.size()));
    m += g.size() == 1 ? " character; the group has " : " characters; the group has ";
    appendInt(m, static_cast<long>(length));
}

bool Decoder::place(int rank, bool repeatable) {
    const std::uint32_t bit = 1u << rank;
    const bool repeat = (m_order.seen & bit) != 0 && !repeatable;
    if (repeat || rank < m_order.lastRank) [[unlikely]]
        return placeBadly(rank, repeat);
    m_order.lastRank = rank;
    // Copied as pointer and length: begin() has just stored them one by one, and a single wide load of both
    // would have to wait until those stores are written through.
    m_order.lastForm = std::string_view(m_g->form.data(), m_g->form.size());
    m_order.seen |= bit;
    return true;
}

// Begins a group whose indicator gave its form and rank, checks that it has five characters and places it
// in its section, in that order of messages. True when its elements can be read.
bool Decoder::beginPlaced(int section, std::string_view form, int rank, bool repeatable) {
    begin(section, form);
    const bool whole = checkLength(5);
    place(rank, repeatable);
    return whole;
}

// A repeat is not taken; a group out of order is, with a warning. Out of line for the same reason as
// addUncoded.
[[gnu::noinline]] bool Decoder::placeBadly(int rank, bool repeat) {
    if (repeat) {
        repeated();
        m_take = false;
        return false;
    }
    outOfOrder();
    m_order.seen |= 1u << rank;
    return true;
}

void Decoder::repeated() {
    std::string& m = openMessage(GroupStatus::Invalid);
    m += "a second ";
    m += m_g->form;
    m += " group in section ";
    appendInt(m, m_section);
    m += "; the first one is used";
}

void Decoder::outOfOrder() {
    std::string& m = openMessage(GroupStatus::Suspicious);
    m += "out of order: ";
    m += m_g->form;
    m += " comes before ";
    m += m_order.lastForm;
    m += " in section ";
    appendInt(m, m_section);
}

double Decoder::toMetresPerSecond(double speed) const {
    return m_r.windUnit == WindUnit::Knots ? speed * kMetresPerSecondPerKnot : speed;
}

void Decoder::speedElement(std::string_view name, Field f, std::string_view symbol) {
    Element& e = add(name, m_r.windUnit == WindUnit::Unknown ? ""sv : "m/s"sv);
    e.state = f.state;
    if (!f.ok()) {
        checkDigits(symbol, f);
        return;
    }
    if (m_r.windUnit == WindUnit::Unknown) {
        // Without iw the number cannot be put in any unit: keep it as sent.
        e.value = f.value;
        return;
    }
    e.value = toMetresPerSecond(f.value);
    if (e.value > kMaxPlausibleWindMs) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += symbol;
        m += " = ";
        appendInt(m, f.value);
        m += m_r.windUnit == WindUnit::Knots ? " knots (" : " m/s (";
        if (m_r.windUnit == WindUnit::Knots) {
            appendNumber(m, e.value, 1);
            m += " m/s, ";
        }
        m += "above 75 m/s) is not a plausible wind speed";
    }
}

// 910ff, 911ff or the 00fff after one of them: the common value keeps the highest gust.
void Decoder::takeGust(int speed) {
    if (m_r.windUnit == WindUnit::Unknown) return;
    const double ms = toMetresPerSecond(speed);
    if (!m_v.gustMs.isReported() || ms > m_v.gustMs.value) setReported(m_v.gustMs, ms);
}

void Decoder::notPlaced(std::string_view why) {
    begin(m_section, "?");
    std::string& m = openMessage(GroupStatus::NotPlaced);
    m += '"';
    appendQuoted(m, current());
    m += "\" ";
    m += why;
    finish();
}

// ---------------------------------------------------------------------------------------------------------
// Section 0

// YYGGiw: day, hour and the unit of wind speed.
void Decoder::decodeDayHourWind() {
    begin(0, "YYGGiw");
    if (checkLength(5)) {
        const Field yy = field(current(), 0, 2);
        const Field gg = field(current(), 2, 2);
        const Field iw = field(current(), 4, 1);
        addNumber("day", "", yy, yy.value);
        if (checkDigits("YY", yy) && yy.ok()) {
            if (yy.value >= 1 && yy.value <= 31) {
                setReported(m_r.day, yy.value);
            } else {
                m_r.elements.back().state = ValueState::Invalid;
                flag(GroupStatus::Invalid,
                     {"YY = ", yy.chars(current()), " is not a day of the month (01 to 31)"});
            }
        } else if (yy.state == ValueState::NotReported) {
            m_r.day.state = ValueState::NotReported;
        }
        addNumber("hour", "h", gg, gg.value);
        if (checkDigits("GG", gg) && gg.ok()) {
            if (gg.value <= 23) {
                setReported(m_r.hour, gg.value);
            } else {
                m_r.elements.back().state = ValueState::Invalid;
                flag(GroupStatus::Invalid, {"GG = ", gg.chars(current()), " is not an hour (00 to 23)"});
            }
        } else if (gg.state == ValueState::NotReported) {
            m_r.hour.state = ValueState::NotReported;
        }
        const CodeRow* row = addCode("wind_unit", "iw", codes::kWindUnit, iw);
        if (row != nullptr) {
            m_r.windUnit = row->code <= 1 ? WindUnit::MetresPerSecond : WindUnit::Knots;
            m_r.windMeasured = row->code == 1 || row->code == 4;
        } else if (iw.ok()) {
            m_g->message += " (0 or 1: m/s, 3 or 4: knots)";
        }
    }
    finish();
}

// IIiii: block and station number.
void Decoder::decodeStationNumber() {
    begin(0, "IIiii");
    m_r.stationId.assign(current());
    if (checkLength(5)) {
        const Field id = field(current(), 0, 5);
        addNumber("station_number", "", id, id.value);
        if (checkDigits("IIiii", id)) setFrom(m_r.stationNumber, id, id.value);
    }
    finish();
}

// 99LaLaLa: latitude in tenths of a degree.
void Decoder::decodeLatitude() {
    begin(0, "99LaLaLa");
    if (checkLength(5)) {
        if (current().substr(0, 2) != "99") {
            flag(GroupStatus::Invalid, "the position group must begin with 99");
        } else {
            const Field la = field(current(), 2, 3);
            m_latitudeElement = m_r.elements.size();
            addNumber("latitude", "deg", la, la.value / 10.0);
            if (checkDigits("LaLaLa", la) && la.ok()) {
                if (la.value > 900) {
                    m_r.elements.back().state = ValueState::Invalid;
                    flag(GroupStatus::Invalid, {"LaLaLa = ", la.chars(current()), " is above 90.0 degrees"});
                } else {
                    setReported(m_r.latitudeDeg, la.value / 10.0);
                }
            } else if (la.state == ValueState::NotReported) {
                m_r.latitudeDeg.state = ValueState::NotReported;
            }
        }
    }
    finish();
}

// QcLoLoLoLo: quadrant and longitude in tenths of a degree; the quadrant gives both signs.
void Decoder::decodeLongitude() {
    begin(0, "QcLoLoLoLo");
    if (checkLength(5)) {
        const Field qc = field(current(), 0, 1);
        const Field lo = field(current(), 1, 4);
        const CodeRow* quadrant = addCode("quadrant", "Qc", codes::kQuadrant, qc);
        addNumber("longitude", "deg", lo, lo.value / 10.0);
        if (checkDigits("LoLoLoLo", lo) && lo.ok()) {
            if (lo.value > 1800) {
                m_r.elements.back().state = ValueState::Invalid;
                flag(GroupStatus::Invalid, {"LoLoLoLo = ", lo.chars(current()), " is above 180.0 degrees"});
            } else if (quadrant != nullptr) {
                const bool west = quadrant->code == 5 || quadrant->code == 7;
                const bool south = quadrant->code == 3 || quadrant->code == 5;
                m_r.elements.back().value = (west ? -lo.value : lo.value) / 10.0;
                setReported(m_r.longitudeDeg, m_r.elements.back().value);
                if (south && m_r.latitudeDeg.isReported()) {
                    m_r.latitudeDeg.value = -m_r.latitudeDeg.value;
                    // The latitude element of the previous group takes the sign too.
                    m_r.elements[m_latitudeElement].value = m_r.latitudeDeg.value;
                }
            } else {
                // Without a valid quadrant the signs of the position are unknown.
                m_r.elements.back().state = ValueState::Invalid;
            }
        } else if (lo.state == ValueState::NotReported) {
            m_r.longitudeDeg.state = ValueState::NotReported;
        }
    }
    finish();
}

// MMMULaULo: Marsden square and the unit digits of latitude and longitude.
void Decoder::decodeMarsden() {
    begin(0, "MMMULaULo");
    if (checkLength(5)) {
        const Field mmm = field(current(), 0, 3);
        const Field ula = field(current(), 3, 1);
        const Field ulo = field(current(), 4, 1);
        addNumber("marsden_square", "", mmm, mmm.value);
        if (checkDigits("MMM", mmm)) setFrom(m_r.marsdenSquare, mmm, mmm.value);
        addNumber("latitude_units_digit", "", ula, ula.value);
        checkDigits("ULa", ula);
        addNumber("longitude_units_digit", "", ulo, ulo.value);
        checkDigits("ULo", ulo);
        // The unit digits repeat those of the position group; a mismatch means one of them is wrong.
        if (ula.ok() && m_r.latitudeDeg.isReported() &&
            static_cast<int>(std::abs(m_r.latitudeDeg.value)) % 10 != ula.value) {
            flag(GroupStatus::Suspicious,
                 {"ULa = ", ula.chars(current()), " differs from the units digit of the latitude"});
        }
        if (ulo.ok() && m_r.longitudeDeg.isReported() &&
            static_cast<int>(std::abs(m_r.longitudeDeg.value)) % 10 != ulo.value) {
            flag(GroupStatus::Suspicious,
                 {"ULo = ", ulo.chars(current()), " differs from the units digit of the longitude"});
        }
    }
    finish();
}

// h0h0h0h0im: elevation of a mobile station and its unit.
void Decoder::decodeElevation() {
    begin(0, "h0h0h0h0im");
    if (checkLength(5)) {
        const Field h = field(current(), 0, 4);
        const Field im = field(current(), 4, 1);
        const CodeRow* unit = addCode("elevation_unit", "im", codes::kElevationUnit, im);
        const double factor = unit != nullptr && unit->code >= 5 ? kMetresPerFoot : 1.0;
        addNumber("elevation", "m", h, h.value * factor);
        if (checkDigits("h0h0h0h0", h)) {
            if (h.ok() && unit != nullptr) {
                setReported(m_r.elevationM, h.value * factor);
            } else if (h.ok()) {
                m_r.elements.back().state = ValueState::Invalid;
            } else {
                setFrom(m_r.elevationM, h, 0.0);
            }
        }
    }
    finish();
}

void Decoder::decodeSectionZero() {
    const std::string_view first = text(0);
    begin(0, "MiMiMjMj");
    m_r.form = FormOfGroup(first);
    if (m_r.form == ReportForm::Unknown) {
        std::string& m = openMessage(GroupStatus::Invalid);
        m += '"';
        appendQuoted(m, first);
        m += "\" is not AAXX, BBXX or OOXX; the report is read as AAXX";
    }
    finish();

    if (m_r.form == ReportForm::Sea || m_r.form == ReportForm::Mobile) {
        if (m_index < groupCount()) {
            begin(0, "D....D");
            m_r.stationId.assign(current());
            finish();
        }
        if (m_index < groupCount()) decodeDayHourWind();
        if (m_index < groupCount()) decodeLatitude();
        if (m_index < groupCount()) decodeLongitude();
        if (m_r.form == ReportForm::Mobile) {
            if (m_index < groupCount()) decodeMarsden();
            if (m_index < groupCount()) decodeElevation();
        }
    } else {
        if (m_index < groupCount()) decodeDayHourWind();
        if (m_index < groupCount()) decodeStationNumber();
    }
    if (m_index < groupCount() && equalsIgnoringCase(current(), "NIL")) {
        begin(0, "NIL");
        m_r.nil = true;
        finish();
    }
    // A station identifier sent twice would otherwise be read as iRixhVV and shift every later group.
    if (m_r.form != ReportForm::Sea && m_r.form != ReportForm::Mobile && m_index < groupCount() &&
        !m_r.stationId.empty() && current() == m_r.stationId) {
        begin(0, "IIiii");
        std::string& m = openMessage(GroupStatus::Invalid);
        m += '"';
        appendQuoted(m, current());
        m += "\" repeats IIiii: the station identifier is sent once; read on from the next group";
        finish();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Section 1

// iRixhVV: where precipitation and weather stand, height of the lowest cloud, visibility.
void Decoder::decodeIndicators() {
    begin(1, "iRixhVV");
    m_indicatorGroup = m_index;
    if (checkLength(5)) {
        const Field iR = field(current(), 0, 1);
        const Field ix = field(current(), 1, 1);
        const Field h = field(current(), 2, 1);
        const Field vv = field(current(), 3, 2);
        if (const CodeRow* row =
                addCode("precipitation_indicator", "iR", codes::kPrecipitationIndicator, iR)) {
            m_iR = row->code;
        }
        if (const CodeRow* row = addCode("station_operation", "ix", codes::kStationOperation, ix)) {
            m_ix = row->code;
            m_v.weatherTables =
                (m_ix == 7 || m_ix == 5 || m_ix == 6) ? WeatherTables::Automatic : WeatherTables::Manned;
        }
        Element& base = add("cloud_base_height", "m");
        base.state = h.state;
        base.codeTable = "1600";
        setFrom(m_v.cloudBaseCode, h, h.value);
        if (h.ok()) {
            const codes::HeightRange& range = codes::kCloudBaseHeights[h.value];
            base.code = h.value;
            base.value = range.lowerM;
            base.meaning = range.meaning;
            setReported(m_v.cloudBaseLowerM, range.lowerM);
            if (range.upperM >= 0) {
                setReported(m_v.cloudBaseUpperM, range.upperM);
            } else {
                m_v.cloudBaseUpperM.state = ValueState::NotReported;
            }
        } else {
            checkDigits("h", h);
            setFrom(m_v.cloudBaseLowerM, h, 0.0);
            setFrom(m_v.cloudBaseUpperM, h, 0.0);
        }
        Element& vis = add("visibility", "m");
        vis.state = vv.state;
        vis.codeTable = "4377";
        if (vv.ok()) {
            vis.code = vv.value;
            if (setVisibility(vis, vv.value)) {
                setReported(m_v.visibilityM, vis.value);
            } else {
                vis.state = ValueState::Invalid;
                flag(GroupStatus::Invalid,
                     {"VV = ", vv.chars(current()), " is not in code table 4377 (51 to 55 are not used)"});
            }
        } else {
            checkDigits("VV", vv);
            setFrom(m_v.visibilityM, vv, 0.0);
        }
    }
    finish();
}

// Nddff: total cloud cover, wind direction and speed.
void Decoder::decodeCloudAndWind() {
    begin(1, "Nddff");
    m_windGroup = m_index;
    if (checkLength(5)) {
        const Field n = field(current(), 0, 1);
        const Field dd = field(current(), 1, 2);
        const Field ff = field(current(), 3, 2);
        const CodeRow* cover = addCode("total_cloud_cover", "N", codes::kCloudCover, n);
        if (cover != nullptr) m_n = cover->code;
        setFromCode(m_v.totalCloudOktas, cover, n);
        Element& dir = addDirection("wind_direction", dd, true);
        if (dd.ok()) {
            if (dd.value == 0) {
                dir.meaning = "calm";
                m_v.calm = true;
                setReported(m_v.windDirectionDeg, 0.0);
            } else if (dd.value == 99) {
                m_v.windVariable = true;
                m_v.windDirectionDeg.state = ValueState::NotReported;
            } else if (dd.value <= 36) {
                dir.meaning = "direction from which the wind blows, tens of degrees";
                setReported(m_v.windDirectionDeg, dir.value);
            }
        } else {
            setFrom(m_v.windDirectionDeg, dd, 0.0);
        }
        speedElement("wind_speed", ff, "ff");
        if (ff.ok()) {
            setReported(m_v.windSpeedAsReported, static_cast<double>(ff.value));
            if (m_r.windUnit != WindUnit::Unknown) setReported(m_v.windSpeedMs, toMetresPerSecond(ff.value));
            if (ff.value == 99) {
                m_expectHighSpeed = true;
                m_highSpeedOwner = HighSpeedOwner::Wind;
                m_windWantsHighSpeed = true;
            }
        } else if (ff.state == ValueState::NotReported) {
            m_v.windSpeedAsReported.state = ValueState::NotReported;
            m_v.windSpeedMs.state = ValueState::NotReported;
        }
        if (dd.ok() && ff.ok()) {
            if (dd.value == 0 && ff.value != 0) {
                flag(GroupStatus::Suspicious,
                     {"dd = 00 (calm) with ff = ", ff.chars(current()), ": calm has speed 00"});
            } else if (dd.value != 0 && dd.value <= 36 && ff.value == 0) {
                flag(GroupStatus::Suspicious,
                     {"ff = 00 (calm) with dd = ", dd.chars(current()), ": calm has direction 00"});
            }
        }
    }
    finish();
}

// 00fff: wind speed of 99 units or more, following the group whose ff is 99.
void Decoder::decodeHighSpeed() {
    begin(m_section, "00fff");
    if (checkLength(5)) {
        const Field fff = field(current(), 2, 3);
        speedElement("wind_speed", fff, "fff");
        if (!m_expectHighSpeed) {
            flag(GroupStatus::Suspicious, "00fff follows no group whose ff is 99");
        } else if (fff.ok()) {
            switch (m_highSpeedOwner) {
                case HighSpeedOwner::Wind:
                    m_windGotHighSpeed = true;
                    setReported(m_v.windSpeedAsReported, static_cast<double>(fff.value));
                    if (m_r.windUnit != WindUnit::Unknown)
                        setReported(m_v.windSpeedMs, toMetresPerSecond(fff.value));
                    break;
                case HighSpeedOwner::Gust:
                    takeGust(fff.value);
                    break;
                case HighSpeedOwner::OtherSpeed:
                    // The speed stays this group's element only: it is no gust.
                    break;
            }
        }
        if (fff.ok() && fff.value < 99) {
            flag(GroupStatus::Suspicious,
                 {"fff = ", fff.chars(current()), " is below 99: ff alone would do"});
        }
    }
    m_expectHighSpeed = false;
    finish();
}

// Values in tenths are divided by 10, not multiplied by 0.1: the quotient is the double nearest the decimal
// the report means (21.4, where 0.1 * 214 gives 21.400000000000002), so it prints as the report wrote it.

// 1snTTT, 2snTdTdTd, 1snTxTxTx, 2snTnTnTn: a temperature in tenths of a degree; sn 9 in a section 1
// 2-group makes it 29UUU, relative humidity.
void Decoder::decodeTemperature(const TemperatureGroup& kind, Observed<double>& target) {
    const std::string_view g = current();
    const Field sn = field(g, 1, 1);
    const Field ttt = field(g, 2, 3);
    // Only the dew point's group may be 29UUU instead.
    if (kind.dewPoint && sn.ok() && sn.value == 9) {
        m_g->form = "29UUU";
        addNumber("relative_humidity", "%", ttt, ttt.value);
        if (checkDigits("UUU", ttt) && ttt.ok()) {
            if (ttt.value > 100) {
                m_r.elements.back().state = ValueState::Invalid;
                flag(GroupStatus::Invalid, {"UUU = ", ttt.chars(current()), " is above 100 %"});
            } else if (m_take) {
                setReported(m_v.relativeHumidityPercent, static_cast<double>(ttt.value));
            }
        } else if (ttt.state == ValueState::NotReported && m_take) {
            m_v.relativeHumidityPercent.state = ValueState::NotReported;
        }
        return;
    }
    Element& e = add(kind.name, "degC");
    e.state = ttt.state;
    if (sn.state == ValueState::Invalid || (sn.ok() && sn.value > 1)) {
        e.state = ValueState::Invalid;
        std::string& m = openMessage(GroupStatus::Invalid);
        m += "sn = \"";
        appendQuoted(m, sn.chars(current()));
        m += kind.dewPoint ? "\" is not a sign (code table 3845: 0 or 1; 9 for humidity)"
                           : "\" is not a sign (code table 3845: 0 or 1)";
        return;
    }
    if (!checkDigits(kind.symbol, ttt)) return;
    if (!ttt.ok()) {
        if (m_take) target.state = ValueState::NotReported;
        return;
    }
    if (sn.state == ValueState::NotReported) {
        e.state = ValueState::Invalid;
        flag(GroupStatus::Invalid, "sn = / leaves the sign of the temperature open");
        return;
    }
    const double value = (sn.value == 1 ? -ttt.value : ttt.value) / 10.0;
    e.value = value;
    const double low = -80.0;
    const double high = kind.dewPoint ? 40.0 : 60.0;
    if (value < low || value > high) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += kind.words;
        m += ' ';
        appendNumber(m, value, 1);
        m += " degC is outside ";
        appendNumber(m, low, 0);
        m += " to ";
        appendNumber(m, high, 0);
        m += " degC";
    }
    if (kind.dewPoint && m_v.airTemperatureC.isReported() && value > m_v.airTemperatureC.value + 1e-9) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += "dew point ";
        appendNumber(m, value, 1);
        m += " degC is above the air temperature ";
        appendNumber(m, m_v.airTemperatureC.value, 1);
        m += " degC";
    }
    if (m_take) setReported(target, value);
}

// 3P0P0P0P0: pressure at station level, tenths of hPa, thousands digit omitted.
void Decoder::decodeStationPressure() {
    const Field p = field(current(), 1, 4);
    const double hpa = p.ok() ? (p.value + (p.value < 1000 ? 10000 : 0)) / 10.0 : 0.0;
    addNumber("station_pressure", "hPa", p, hpa);
    if (!checkDigits("P0P0P0P0", p)) return;
    if (p.ok() && (hpa < 400.0 || hpa > 1090.0)) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += "station pressure ";
        appendNumber(m, hpa, 1);
        m += " hPa is outside 400 to 1090 hPa";
    }
    if (m_take) setFrom(m_v.stationPressureHpa, p, hpa);
}

// 4PPPP: sea-level pressure (0000-0999: 1000.0-1099.9 hPa, 9000-9999: 900.0-999.9 hPa), or 4a3hhh: the
// geopotential of a standard surface from a high station (a3 1, 2, 5, 7, 8).
void Decoder::decodePressureOrGeopotential() {
    const std::string_view g = current();
    const Field a3 = field(g, 1, 1);
    if (a3.ok() && a3.value != 0 && a3.value != 9) {
        m_g->form = "4a3hhh";
        const CodeRow* surface = addCode("standard_isobaric_surface", "a3", codes::kStandardSurface, a3);
        const Field hhh = field(g, 2, 3);
        double gpm = hhh.value;
        if (surface != nullptr) {
            // hhh drops the thousands; each surface's usual height range restores them.
            switch (surface->code) {
                case 1:
                    gpm = hhh.value >= 500 ? 500.0 - hhh.value : hhh.value;
                    break;
                case 2:
                    gpm = hhh.value < 300 ? 1000.0 + hhh.value : hhh.value;
                    break;
                case 8:
                    gpm = 1000.0 + hhh.value;
                    break;
                case 7:
                    gpm = hhh.value < 500 ? 3000.0 + hhh.value : 2000.0 + hhh.value;
                    break;
                case 5:
                    gpm = hhh.value >= 800 ? 4000.0 + hhh.value : 5000.0 + hhh.value;
                    break;
                default:
                    break;
            }
        }
        addNumber("geopotential_height", "gpm", hhh, gpm);
        if (surface == nullptr) {
            m_r.elements.back().state = ValueState::Invalid;
            m_g->message += " (1, 2, 5, 7 or 8), and 4";
            m_g->message += g.substr(1);
            m_g->message += " is not a sea-level pressure either";
            return;
        }
        if (!checkDigits("hhh", hhh)) return;
        if (m_take) {
            setReported(m_v.standardSurfaceHpa, codes::StandardSurfaceHpa(surface->code));
            setFrom(m_v.geopotentialGpm, hhh, gpm);
        }
        return;
    }
    const Field p = field(g, 1, 4);
    const double hpa = p.ok() ? (p.value + (p.value < 5000 ? 10000 : 0)) / 10.0 : 0.0;
    addNumber("sea_level_pressure", "hPa", p, hpa);
    if (!checkDigits("PPPP", p)) return;
    if (p.ok() && (hpa < 850.0 || hpa > 1090.0)) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += "sea-level pressure ";
        appendNumber(m, hpa, 1);
        m += " hPa is outside 850 to 1090 hPa";
    }
    if (m_take) setFrom(m_v.seaLevelPressureHpa, p, hpa);
}

// 5appp: characteristic and amount of the pressure tendency over three hours, tenths of hPa.
void Decoder::decodeTendency() {
    const Field a = field(current(), 1, 1);
    const Field ppp = field(current(), 2, 3);
    const CodeRow* row = addCode("pressure_tendency_characteristic", "a", codes::kTendency, a);
    // a 0-3: pressure now higher than (or as) 3 hours ago, 4: the same, 5-8: lower.
    const double sign = row != nullptr && row->code >= 5 ? -1.0 : 1.0;
    addNumber("pressure_change_3h", "hPa", ppp, sign * ppp.value / 10.0);
    if (!checkDigits("ppp", ppp)) return;
    if (row != nullptr && row->code == 4 && ppp.ok() && ppp.value != 0) {
        flag(GroupStatus::Suspicious, {"a = 4 (steady) with a change of ", ppp.chars(current())});
    }
    if (!m_take) return;
    setFromCode(m_v.tendencyCharacteristic, row, a);
    if (row != nullptr || !ppp.ok()) setFrom(m_v.pressureChange3hHpa, ppp, sign * ppp.value / 10.0);
}

// 6RRRtR: amount of precipitation and the period it covers.
void Decoder::decodePrecipitation(int sectionIndex) {
    m_precipitationGroup[sectionIndex] = m_index;
    const Field rrr = field(current(), 1, 3);
    const Field tr = field(current(), 4, 1);
    Element& amount = add("precipitation_amount", "mm");
    amount.state = rrr.state;
    amount.codeTable = "3590";
    double amountMm = 0;
    if (rrr.ok()) {
        amount.code = rrr.value;
        setPrecipitation(amount, rrr.value);
        amountMm = amount.value;
    } else {
        checkDigits("RRR", rrr);
    }
    Element& period = add("precipitation_period", "h");
    period.state = tr.state;
    period.codeTable = "4019";
    double hours = 0;
    if (tr.ok()) {
        period.code = tr.value;
        if (tr.value >= 1) {
            const codes::PeriodRow& row = codes::kPrecipitationPeriods[tr.value - 1];
            hours = row.hours;
            period.value = hours;
            period.meaning = row.meaning;
        } else {
            period.state = ValueState::Invalid;
            flag(GroupStatus::Invalid, "tR = 0 is not in code table 4019 (1 to 9)");
        }
    } else {
        checkDigits("tR", tr);
    }
    if (!m_take) return;
    Observed<double>& mm = sectionIndex == 0 ? m_v.precipitationMm : m_v.precipitationSection3Mm;
    Observed<double>& h = sectionIndex == 0 ? m_v.precipitationPeriodH : m_v.precipitationSection3PeriodH;
    setFrom(mm, rrr, amountMm);
    if (period.state == ValueState::Reported)
        setReported(h, hours);
    else if (tr.state == ValueState::NotReported)
        h.state = ValueState::NotReported;
}

// 7wwW1W2 or 7wawaWa1Wa2: present and past weather; ix chooses the tables.
void Decoder::decodeWeather() {
    m_weatherGroup = m_index;
    const bool automatic = m_v.weatherTables == WeatherTables::Automatic;
    if (automatic) m_g->form = "7wawaWa1Wa2";
    const Field ww = field(current(), 1, 2);
    const Field w1 = field(current(), 3, 1);
    const Field w2 = field(current(), 4, 1);
    const CodeRow* present =
        addCode("present_weather", automatic ? "wawa"sv : "ww"sv,
                automatic ? codes::kAutomaticPresentWeather : codes::kPresentWeather, ww);
    const CodeTable& past = automatic ? codes::kAutomaticPastWeather : codes::kPastWeather;
    const CodeRow* first = addCode("past_weather_1", automatic ? "Wa1"sv : "W1"sv, past, w1);
    const CodeRow* second = addCode("past_weather_2", automatic ? "Wa2"sv : "W2"sv, past, w2);
    // The past weather is coded so that W1 holds the higher figure.
    if (first != nullptr && second != nullptr && second->code > first->code) {
        flag(GroupStatus::Suspicious,
             {automatic ? "Wa2" : "W2", " = ", w2.chars(current()), " is higher than ",
              (automatic ? "Wa1" : "W1"), " = ", w1.chars(current()), "; the higher figure goes first"});
    }
    if (!m_take) return;
    setFromCode(m_v.presentWeather, present, ww);
    setFromCode(m_v.pastWeather1, first, w1);
    setFromCode(m_v.pastWeather2, second, w2);
}

// 8NhCLCMCH: amount of the low (or else middle) cloud and the cloud types.
void Decoder::decodeClouds() {
    const Field nh = field(current(), 1, 1);
    const Field cl = field(current(), 2, 1);
    const Field cm = field(current(), 3, 1);
    const Field ch = field(current(), 4, 1);
    const CodeRow* amount = addCode("low_cloud_amount", "Nh", codes::kCloudCover, nh);
    const CodeRow* low = addCode("low_cloud_type", "CL", codes::kLowCloud, cl);
    const CodeRow* middle = addCode("middle_cloud_type", "CM", codes::kMiddleCloud, cm);
    const CodeRow* high = addCode("high_cloud_type", "CH", codes::kHighCloud, ch);
    if (amount != nullptr && m_n >= 0 && m_n <= 8 && amount->code <= 8 && amount->code > m_n) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += "Nh = ";
        m += nh.chars(current());
        m += " is more than the total cloud cover N = ";
        appendInt(m, m_n);
    }
    const bool anyCloud = (amount != nullptr && amount->code > 0) || (low != nullptr && low->code > 0) ||
                          (middle != nullptr && middle->code > 0) || (high != nullptr && high->code > 0);
    if (m_n == 0 && anyCloud) flag(GroupStatus::Suspicious, "N = 0 (no cloud), but this group reports cloud");
    if (!m_take) return;
    setFromCode(m_v.lowCloudAmountOktas, amount, nh);
    setFromCode(m_v.lowCloudType, low, cl);
    setFromCode(m_v.middleCloudType, middle, cm);
    setFromCode(m_v.highCloudType, high, ch);
}

// 9GGgg: exact time of observation.
void Decoder::decodeExactTime() {
    const Field gg = field(current(), 1, 2);
    const Field mm = field(current(), 3, 2);
    addNumber("observation_hour", "h", gg, gg.value);
    checkDigits("GG", gg);
    addNumber("observation_minute", "min", mm, mm.value);
    checkDigits("gg", mm);
    if (gg.ok() && gg.value > 23) {
        m_r.elements[m_r.elements.size() - 2].state = ValueState::Invalid;
        flag(GroupStatus::Invalid, {"GG = ", gg.chars(current()), " is not an hour (00 to 23)"});
        return;
    }
    if (mm.ok() && mm.value > 59) {
        m_r.elements.back().state = ValueState::Invalid;
        flag(GroupStatus::Invalid, {"gg = ", mm.chars(current()), " is not a minute (00 to 59)"});
        return;
    }
    if (m_take && gg.ok() && mm.ok()) {
        setReported(m_r.hour, gg.value);
        setReported(m_r.minute, mm.value);
    }
}

void Decoder::decodeSectionOneGroup() {
    const std::string_view g = current();
    const char c = g.empty() ? '\0' : g[0];
    if (c == '0' && g.size() >= 2 && g[1] == '0') {
        decodeHighSpeed();
        return;
    }
    static constexpr std::string_view kForms[] = {"",      "1snTTT", "2snTdTdTd", "3P0P0P0P0", "4PPPP",
                                                  "5appp", "6RRRtR", "7wwW1W2",   "8NhCLCMCH", "9GGgg"};
    if (c < '1' || c > '9') {
        notPlaced("cannot be placed in section 1: its groups begin with 00 (after Nddff) or 1 to 9");
        return;
    }
    const int digit = c - '0';
    if (beginPlaced(1, kForms[digit], digit, false)) {
        switch (digit) {
            case 1:
                decodeTemperature(kAirTemperature, m_v.airTemperatureC);
                break;
            case 2:
                decodeTemperature(kDewPoint, m_v.dewPointC);
                break;
            case 3:
                decodeStationPressure();
                break;
            case 4:
                decodePressureOrGeopotential();
                break;
            case 5:
                decodeTendency();
                break;
            case 6:
                decodePrecipitation(0);
                break;
            case 7:
                decodeWeather();
                break;
            case 8:
                decodeClouds();
                break;
            default:
                decodeExactTime();
                break;
        }
    }
    m_expectHighSpeed = false;
    finish();
}

// ---------------------------------------------------------------------------------------------------------
// Section 2

void Decoder::decodeSectionTwoGroup() {
    const std::string_view g = current();
    if (equalsIgnoringCase(g, "ICE")) {
        begin(2, "ICE");
        place(9, false);
        finish();
        // ciSibiDizi, or plain language up to the next section.
        if (m_index < groupCount() && text(m_index).size() == 5 && allDigitsOrSolidi(text(m_index))) {
            begin(2, "ciSibiDizi");
            static constexpr std::string_view kNames[] = {"sea_ice_concentration", "sea_ice_development",
                                                          "ice_of_land_origin", "ice_edge_bearing",
                                                          "ice_situation_trend"};
            static constexpr std::string_view kTables[] = {"0639", "3739", "0439", "0739", "5239"};
            for (std::size_t i = 0; i < 5; ++i) {
                const Field f = field(current(), i, 1);
                Element& e = add(kNames[i], "");
                e.state = f.state;
                e.codeTable = kTables[i];
                if (f.ok()) e.code = f.value, e.value = f.value;
            }
            finish();
        } else {
            while (m_index < groupCount()) {
                const std::string_view word = current();
                if (word == "333" || word == "444" || word == "555") break;
                begin(2, "ICE plain language");
                keepRaw() += "plain language about ice, kept as sent";
                finish();
            }
        }
        return;
    }
    static constexpr std::string_view kForms[] = {"0snTwTwTw",     "1PwaPwaHwaHwa", "2PwPwHwHw",
                                                  "3dw1dw1dw2dw2", "4Pw1Pw1Hw1Hw1", "5Pw2Pw2Hw2Hw2",
                                                  "6IsEsEsRs",     "70HwaHwaHwa",   "8swTbTbTb"};
    const char c = g.empty() ? '\0' : g[0];
    if (c < '0' || c > '8' || (c == '7' && (g.size() < 2 || g[1] != '0'))) {
        notPlaced("cannot be placed in section 2: its groups begin with 0 to 6, 70, 8 or ICE");
        return;
    }
    const int digit = c - '0';
    if (!beginPlaced(2, kForms[digit], digit, false)) {
        finish();
        return;
    }
    switch (digit) {
        case 0: {
            // 0ssTwTwTw: ss gives sign and method.
            const Field ss = field(g, 1, 1);
            const Field tw = field(g, 2, 3);
            const CodeRow* sign =
                addCode("sea_surface_temperature_method", "ss", codes::kSeaTemperatureSign, ss);
            const double value = (sign != nullptr && sign->code % 2 == 1 ? -tw.value : tw.value) / 10.0;
            addNumber("sea_surface_temperature", "degC", tw, value);
            if (sign == nullptr && tw.ok()) m_r.elements.back().state = ValueState::Invalid;
            if (checkDigits("TwTwTw", tw) && m_take) {
                if (sign != nullptr || !tw.ok()) setFrom(m_v.seaSurfaceTemperatureC, tw, value);
            }
            if (tw.ok() && sign != nullptr && (value < -3.0 || value > 40.0)) {
                flag(GroupStatus::Suspicious, "sea-surface temperature outside -3 to 40 degC");
            }
            break;
        }
        case 1:
        case 2:
        case 4:
        case 5: {
            static constexpr std::string_view kPeriod[] = {
                "", "instrumental_wave_period", "wind_wave_period",
                "", "first_swell_period",       "second_swell_period"};
            static constexpr std::string_view kHeight[] = {
                "", "instrumental_wave_height", "wind_wave_height",
                "", "first_swell_height",       "second_swell_height"};
            const Field period = field(g, 1, 2);
            const Field height = field(g, 3, 2);
            addNumber(kPeriod[digit], "s", period, period.value);
            checkDigits("period", period);
            // Heights in units of 0.5 m.
            addNumber(kHeight[digit], "m", height, 0.5 * height.value);
            checkDigits("height", height);
            break;
        }
        case 3: {
            const Field d1 = field(g, 1, 2);
            const Field d2 = field(g, 3, 2);
            addDirection("first_swell_direction", d1, false);
            addDirection("second_swell_direction", d2, false);
            break;
        }
        case 6: {
            const Field is = field(g, 1, 1);
            const Field es = field(g, 2, 2);
            const Field rs = field(g, 4, 1);
            addCode("ice_accretion_cause", "Is", codes::kIcing, is);
            addNumber("ice_accretion_thickness", "cm", es, es.value);
            checkDigits("EsEs", es);
            addCode("ice_accretion_rate", "Rs", codes::kIcingRate, rs);
            break;
        }
        case 7: {
            const Field hwa = field(g, 2, 3);
            addNumber("instrumental_wave_height", "m", hwa, hwa.value / 10.0);
            checkDigits("HwaHwaHwa", hwa);
            break;
        }
        default: {
            const Field sw = field(g, 1, 1);
            const Field tb = field(g, 2, 3);
            const CodeRow* sign = addCode("wet_bulb_method", "sw", codes::kWetBulbSign, sw);
            const bool negative = sign != nullptr && (sign->code == 1 || sign->code == 6);
            addNumber("wet_bulb_temperature", "degC", tb, (negative ? -tb.value : tb.value) / 10.0);
            checkDigits("TbTbTb", tb);
            break;
        }
    }
    finish();
}

// ---------------------------------------------------------------------------------------------------------
// Section 3

// j5FFFF after 553SS (past hour, kJ/m2) or j5F24F24F24F24 after 55SSS (past 24 hours, J/cm2, given here in
// kJ/m2 so that both read alike).
void Decoder::decodeRadiation(int digit) {
    begin(3, m_radiationDaily ? kDayRadiationForms[digit] : kHourRadiationForms[digit]);
    m_lastRadiationDigit = digit;
    if (checkLength(5)) {
        const Field f = field(current(), 1, 4);
        const std::string_view name =
            m_radiationOnly == 4 ? m_radiationSpecialName : kRadiationNames[static_cast<std::size_t>(digit)];
        addNumber(name, "kJ/m2", f, m_radiationDaily ? 10.0 * f.value : static_cast<double>(f.value));
        checkDigits(m_radiationDaily ? "F24F24F24F24"sv : "FFFF"sv, f);
    }
    finish();
}

// The 5-groups of section 3: 5EEEiE, 54g0sndT, 55SSS family, 56DLDMDH, 57CDaeC, 58/59p24p24p24.
void Decoder::decodeFiveGroup() {
    const std::string_view g = current();
    const char c1 = g.size() > 1 ? g[1] : '\0';
    if (c1 >= '0' && c1 <= '3') {
        begin(3, "5EEEiE");
        if (checkLength(5)) {
            place(5, false);
            const Field eee = field(g, 1, 3);
            const Field ie = field(g, 4, 1);
            addNumber("evaporation", "mm", eee, eee.value / 10.0);
            checkDigits("EEE", eee);
            addCode("evaporation_instrument", "iE", codes::kEvaporationInstrument, ie);
        }
    } else if (c1 == '4') {
        begin(3, "54g0sndT");
        if (checkLength(5)) {
            place(6, false);
            const Field g0 = field(g, 2, 1);
            const Field sn = field(g, 3, 1);
            const Field dt = field(g, 4, 1);
            addRaw("temperature_change_time_code", g0);
            Element& e = add("temperature_change", "degC");
            e.codeTable = "0822";
            e.state = dt.state;
            checkDigits("g0", g0);
            if (checkDigits("dT", dt) && dt.ok()) {
                if (sn.ok() && sn.value <= 1) {
                    e.value = sn.value == 1 ? -dt.value : dt.value;
                } else {
                    e.state = ValueState::Invalid;
                    flag(GroupStatus::Invalid, {"sn = \"", sn.chars(current()), "\" is not a sign (0 or 1)"});
                }
            }
        }
    } else if (c1 == '5') {
        begin(3, "55SSS");
        if (checkLength(5)) {
            place(7, true);
            const Field j = field(g, 2, 3);
            m_inRadiation = false;
            // SSS stops at 240 (24 hours), which leaves 553, 554 and 555 free for the other 55-groups.
            if (g[2] == '3') {
                m_g->form = "553SS";
                const Field ss = field(g, 3, 2);
                addNumber("sunshine_duration_past_hour", "h", ss, ss.value / 10.0);
                if (ss.ok() && ss.value > 10) {
                    m_r.elements.back().state = ValueState::Invalid;
                    flag(GroupStatus::Invalid, {"SS = ", ss.chars(current()), " is more than one hour (10)"});
                } else if (m_take) {
                    setFrom(m_v.sunshinePastHourH, ss, ss.value / 10.0);
                }
                m_inRadiation = true;
                m_radiationDaily = false;
                m_radiationOnly = -1;
            } else if (j.state == ValueState::Invalid && (g[2] < '3' || g[2] > '5')) {
                checkDigits("SSS", j);
            } else if (!j.ok()) {
                addNumber("sunshine_duration_day", "h", j, 0);
                if (m_take) m_v.sunshineHours.state = ValueState::NotReported;
            } else if (j.value <= 240) {
                addNumber("sunshine_duration_day", "h", j, j.value / 10.0);
                if (m_take) setReported(m_v.sunshineHours, j.value / 10.0);
                m_inRadiation = true;
                m_radiationDaily = true;
                m_radiationOnly = -1;
            } else if (g.substr(2) == "407" || g.substr(2) == "408" || g.substr(2) == "507" ||
                       g.substr(2) == "508") {
                static constexpr std::string_view kForms[] = {"55407", "55408", "55507", "55508"};
                const int index = (g[2] == '5' ? 2 : 0) + (g[4] == '8' ? 1 : 0);
                m_g->form = kForms[index];
                m_inRadiation = true;
                m_radiationDaily = g[2] == '5';
                m_radiationOnly = 4;
                m_radiationSpecialName =
                    g[4] == '7' ? "net_short_wave_radiation"sv : "direct_solar_radiation"sv;
            } else {
                flag(GroupStatus::Invalid, {"SSS = ", j.chars(current()), " is more than 24 hours, and 55",
                                            j.chars(current()), " is no other 55-group"});
            }
            m_lastRadiationDigit = -1;
        }
    } else if (c1 == '6') {
        begin(3, "56DLDMDH");
        if (checkLength(5)) {
            place(8, false);
            addCode("low_cloud_drift_direction", "DL", codes::kDirection, field(g, 2, 1));
            addCode("middle_cloud_drift_direction", "DM", codes::kDirection, field(g, 3, 1));
            addCode("high_cloud_drift_direction", "DH", codes::kDirection, field(g, 4, 1));
        }
    } else if (c1 == '7') {
        begin(3, "57CDaeC");
        if (checkLength(5)) {
            place(9, false);
            addCode("cloud_genus", "C", codes::kCloudGenus, field(g, 2, 1));
            addCode("cloud_direction", "Da", codes::kDirection, field(g, 3, 1));
            addCode("cloud_elevation_angle", "eC", codes::kElevation, field(g, 4, 1));
        }
    } else if (c1 == '8' || c1 == '9') {
        begin(3, c1 == '8' ? "58p24p24p24"sv : "59p24p24p24"sv);
        if (checkLength(5)) {
            place(10, false);
            const Field p = field(g, 2, 3);
            const double hpa = (c1 == '9' ? -p.value : p.value) / 10.0;
            addNumber("pressure_change_24h", "hPa", p, hpa);
            if (checkDigits("p24p24p24", p) && m_take) setFrom(m_v.pressureChange24hHpa, p, hpa);
        }
    } else {
        begin(3, "5j1j2j3j4");
        if (checkLength(5)) {
            flag(GroupStatus::Invalid, {"j1 = \"", g.substr(1, 1),
                                        "\": a 5-group of section 3 has a digit there (code table 2061)"});
        }
    }
    finish();
}

// 9SpSpspsp: supplementary information (code table 3778).
void Decoder::decodeNineGroup() {
    const std::string_view g = current();
    if (!beginPlaced(3, "9SpSpspsp", 14, true)) {
        finish();
        return;
    }
    const Field indicator = field(g, 0, 3);
    const NineRow* row = nullptr;
    if (indicator.ok()) {
        for (const NineRow& r : kNineRows) {
            if (r.indicator == indicator.value) {
                row = &r;
                break;
            }
        }
    }
    if (row == nullptr) {
        addRaw("supplementary_information", field(g, 3, 2));
        std::string& m = keepRaw();
        m += "9";
        m += g.substr(1, 2);
        m += "-group kept as sent: not interpreted here (code table 3778)";
        finish();
        return;
    }
    m_g->form = row->form;
    const Field two = field(g, 3, 2);
    const Field first = field(g, 3, 1);
    const Field second = field(g, 4, 1);
    switch (row->kind) {
        case NineKind::Time: {
            Element& e = add(row->name, "h");
            e.state = two.state;
            e.codeTable = "4077";
            if (two.ok()) {
                e.code = two.value;
                if (two.value <= 60) {
                    // tt 00 to 60: tenths of an hour before the observation.
                    e.value = two.value / 10.0;
                    e.meaning = "in tenths of an hour";
                } else {
                    e.state = ValueState::NotReported;
                    e.meaning = "time range of code table 4077, not converted";
                }
            } else {
                checkDigits("tt", two);
            }
            break;
        }
        case NineKind::Speed: {
            speedElement(row->name, two, "ff");
            // Only 910ff and 911ff are gusts; 912ff and 913ff are mean speeds.
            const bool gust = row->indicator == 910 || row->indicator == 911;
            if (two.ok() && two.value == 99) {
                m_expectHighSpeed = true;
                m_highSpeedOwner = gust ? HighSpeedOwner::Gust : HighSpeedOwner::OtherSpeed;
            } else if (two.ok() && gust && m_take) {
                takeGust(two.value);
            } else if (two.state == ValueState::NotReported && !m_v.gustMs.isReported() && gust) {
                m_v.gustMs.state = ValueState::NotReported;
            }
            break;
        }
        case NineKind::Direction:
            addDirection(row->name, two, true);
            break;
        case NineKind::SeaStateForce: {
            addCode("state_of_sea", "S", codes::kSeaState, first);
            addNumber("maximum_wind_force", "Beaufort", second,
                      row->indicator == 921 ? 10.0 + second.value : second.value);
            checkDigits("Fx", second);
            break;
        }
        case NineKind::SeaStateVisibility: {
            addCode("state_of_sea", "S", codes::kSeaState, first);
            addCode("visibility_seawards", "Vs", codes::kSeawardVisibility, second);
            break;
        }
        case NineKind::FreshSnow: {
            // ss (code table 3870): 01-55 cm, 56-90 in steps of 10 cm from 60, 91-96 tenths of a cm.
            Element& e = add(row->name, "cm");
            e.state = two.state;
            e.codeTable = "3870";
            if (two.ok()) {
                e.code = two.value;
                const int s = two.value;
                if (s >= 1 && s <= 55)
                    e.value = s;
                else if (s >= 56 && s <= 90)
                    e.value = 10.0 * (s - 50);
                else if (s >= 91 && s <= 96)
                    e.value = (s - 90) / 10.0;
                else if (s == 97)
                    e.meaning = "less than 0.1 cm", e.value = 0;
                else if (s == 98)
                    e.meaning = "more than 400 cm", e.value = 400;
                else if (s == 99)
                    e.meaning = "measurement impossible or inaccurate", e.state = ValueState::NotReported;
                else {
                    e.state = ValueState::Invalid;
                    flag(GroupStatus::Suspicious, "ss = 00 is not used in code table 3870");
                }
            } else {
                checkDigits("ss", two);
            }
            break;
        }
        case NineKind::PresentWeather:
            addCode(row->name, "ww", codes::kPresentWeather, two);
            break;
    }
    finish();
}

void Decoder::decodeSectionThreeGroup() {
    const std::string_view g = current();
    const char c = g.empty() ? '\0' : g[0];

    if (m_expectHighSpeed && c == '0' && g.size() >= 2 && g[1] == '0') {
        decodeHighSpeed();
        return;
    }
    m_expectHighSpeed = false;

    // The radiation groups that follow a 55-group carry j5 0 to 6 in rising order. Their first digits
    // collide with the section's own groups, so the rules below keep the section's groups where a real
    // report puts them: a 55-group starts a new run, 56-59 follow the radiation groups, and a 6-group is the
    // radiation one only when a second 6-group (the precipitation) follows it.
    if (m_inRadiation && c >= '0' && c <= '6' && g.size() == 5) {
        const int digit = c - '0';
        bool radiation = digit > m_lastRadiationDigit;
        if (m_radiationOnly >= 0) radiation = digit == m_radiationOnly && m_lastRadiationDigit < 0;
        if (digit == 5 && g[1] >= '5') radiation = false;
        if (digit == 6 && radiation) {
            radiation =
                m_index + 1 < groupCount() && !text(m_index + 1).empty() && text(m_index + 1)[0] == '6';
        }
        if (radiation) {
            decodeRadiation(digit);
            return;
        }
    }
    if (!g.empty() && g[0] != '/' && !(c == '5' && g.size() > 1 && g[1] == '5')) m_inRadiation = false;

    switch (c) {
        case '0':
            begin(3, "0....");
            place(0, false);
            keepRaw() += "regional group, kept as sent";
            finish();
            return;
        case '1':
        case '2': {
            if (beginPlaced(3, c == '1' ? "1snTxTxTx"sv : "2snTnTnTn"sv, c - '0', false)) {
                if (c == '1') {
                    decodeTemperature(kMaximumTemperature, m_v.maxTemperatureC);
                } else {
                    decodeTemperature(kMinimumTemperature, m_v.minTemperatureC);
                }
                if (c == '2' && m_v.maxTemperatureC.isReported() && m_v.minTemperatureC.isReported() &&
                    m_take && m_v.minTemperatureC.value > m_v.maxTemperatureC.value) {
                    flag(GroupStatus::Suspicious, "minimum temperature is above the maximum temperature");
                }
            }
            finish();
            return;
        }
        case '3': {
            if (beginPlaced(3, "3Ejjj", 3, false)) {
                const Field e = field(g, 1, 1);
                const CodeRow* row = addCode("state_of_ground", "E", codes::kGround, e);
                const Field jjj = field(g, 2, 3);
                addRaw("regional_jjj", jjj);
                if (m_take) setFromCode(m_v.stateOfGround, row, e);
            }
            finish();
            return;
        }
        case '4': {
            if (beginPlaced(3, "4E'sss", 4, false)) {
                const Field e = field(g, 1, 1);
                const CodeRow* row = addCode("state_of_ground_with_snow", "E'", codes::kSnowGround, e);
                const Field sss = field(g, 2, 3);
                Element& depth = add("snow_depth", "cm");
                depth.state = sss.state;
                depth.codeTable = "3889";
                double cm = 0;
                bool usable = false;
                if (sss.ok()) {
                    depth.code = sss.value;
                    if (sss.value == 0) {
                        depth.state = ValueState::Invalid;
                        flag(GroupStatus::Suspicious,
                             "sss = 000 is not used in code table 3889 (snow depth 001 to "
                             "996 cm, 997 to 999)");
                    } else if (sss.value <= 996) {
                        cm = sss.value;
                        usable = true;
                    } else {
                        depth.meaning = codes::kSnowDepthSpecial.find(sss.value)->meaning;
                        usable = sss.value == 997;
                        if (!usable) depth.state = ValueState::NotReported;
                    }
                    depth.value = cm;
                } else {
                    checkDigits("sss", sss);
                }
                if (m_take) {
                    setFromCode(m_v.stateOfGroundWithSnow, row, e);
                    if (sss.ok()) setReported(m_v.snowDepthCode, sss.value);
                    if (usable)
                        setReported(m_v.snowDepthCm, cm);
                    else if (sss.state == ValueState::NotReported || depth.state == ValueState::NotReported)
                        m_v.snowDepthCm.state = ValueState::NotReported;
                }
            }
            finish();
            return;
        }
        case '5':
            decodeFiveGroup();
            return;
        case '6':
            if (beginPlaced(3, "6RRRtR", 11, false)) {
                decodePrecipitation(1);
            }
            finish();
            return;
        case '7': {
            if (beginPlaced(3, "7R24R24R24R24", 12, false)) {
                const Field r = field(g, 1, 4);
                Element& e = add("precipitation_24h", "mm");
                e.state = r.state;
                if (r.ok()) {
                    // 9999 is a trace; 9998 is 999.8 mm or more.
                    e.value = r.value == 9999 ? 0.0 : r.value / 10.0;
                    if (r.value == 9999) e.meaning = "trace";
                    if (m_take) setReported(m_v.precipitation24hMm, e.value);
                } else {
                    checkDigits("R24R24R24R24", r);
                    if (m_take && r.state == ValueState::NotReported)
                        m_v.precipitation24hMm.state = ValueState::NotReported;
                }
            }
            finish();
            return;
        }
        case '8': {
            if (beginPlaced(3, "8NsChshs", 13, true)) {
                addCode("cloud_layer_amount", "Ns", codes::kCloudCover, field(g, 1, 1));
                addCode("cloud_layer_genus", "C", codes::kCloudGenus, field(g, 2, 1));
                const Field hs = field(g, 3, 2);
                Element& e = add("cloud_layer_base_height", "m");
                e.state = hs.state;
                e.codeTable = "1677";
                if (hs.ok()) {
                    e.code = hs.value;
                    if (!setCloudHeight(e, hs.value)) {
                        e.state = ValueState::Invalid;
                        flag(GroupStatus::Invalid, {"hshs = ", hs.chars(current()),
                                                    " is not in code table 1677 (51 to 55 are not used)"});
                    }
                } else {
                    checkDigits("hshs", hs);
                }
            }
            finish();
            return;
        }
        case '9':
            decodeNineGroup();
            return;
        default:
            notPlaced(m_inRadiation && g.find_first_not_of('/') == std::string_view::npos
                          ? "cannot be placed in section 3: it has no group indicator (it stands among the "
                            "radiation groups of a 55-group)"
                          : "cannot be placed in section 3: its groups begin with 0 to 9");
            return;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Section 4

// N'C'H'H'Ct: cloud whose base is below the station.
void Decoder::decodeSectionFourGroup() {
    const std::string_view g = current();
    if (g.empty() || !allDigitsOrSolidi(g)) {
        notPlaced("cannot be placed in section 4: its groups are N'C'H'H'Ct");
        return;
    }
    begin(4, "N'C'H'H'Ct");
    if (checkLength(5)) {
        addCode("cloud_below_station_amount", "N'", codes::kCloudCover, field(g, 0, 1));
        addCode("cloud_below_station_genus", "C'", codes::kCloudGenus, field(g, 1, 1));
        const Field hh = field(g, 2, 2);
        addNumber("cloud_below_station_top_altitude", "m", hh, 100.0 * hh.value);
        checkDigits("H'H'", hh);
        addCode("cloud_below_station_top", "Ct", codes::kCloudTop, field(g, 4, 1));
    }
    finish();
}

// ---------------------------------------------------------------------------------------------------------

// 222Dsvs, 333, 444, 555 start their sections wherever they stand, so a report re-synchronises on them.
bool Decoder::decodeSectionStart() {
    const std::string_view g = current();
    int section = 0;
    std::string_view form;
    if (g.size() == 3 && g[0] == '3') {
        section = 3;
        form = "333";
    } else if (g.size() == 3 && g[0] == '4') {
        section = 4;
        form = "444";
    } else if (g.size() == 3 && g[0] == '5') {
        section = 5;
        form = "555";
    } else if (!m_positional && m_section == 1 && g.size() == 5 && g[0] == '2') {
        // No section 1 group after Nddff begins with 222: a dew point's sign is 0, 1 or 9.
        section = 2;
        form = "222Dsvs";
    } else {
        return false;
    }
    begin(section, form);
    if (section <= m_section) {
        std::string& m = openMessage(GroupStatus::Suspicious);
        m += "section ";
        appendInt(m, section);
        m += " after section ";
        appendInt(m, m_section);
    }
    if (section == 2) {
        addCode("ship_direction", "Ds", codes::kDirection, field(g, 3, 1));
        addCode("ship_speed", "vs", codes::kShipSpeed, field(g, 4, 1));
    }
    m_section = section;
    m_order.reset();
    m_inRadiation = false;
    m_expectHighSpeed = false;
    finish();
    return true;
}

void Decoder::finalChecks() {
    if (m_indicatorGroup == SIZE_MAX) return;
    const bool inOne = m_precipitationGroup[0] != SIZE_MAX;
    const bool inThree = m_precipitationGroup[1] != SIZE_MAX;
    if (m_iR >= 0) {
        const bool wantOne = m_iR == 0 || m_iR == 1;
        const bool wantThree = m_iR == 0 || m_iR == 2;
        // iR is a figure of its code table, one digit.
        const char iRDigit = static_cast<char>('0' + m_iR);
        const std::string_view iR(&iRDigit, 1);
        if (wantOne && !inOne) {
            problemAt(m_indicatorGroup, GroupStatus::Suspicious,
                      {"iR = ", iR, " says 6RRRtR is in section 1, but section 1 has none"});
        }
        if (wantThree && !inThree) {
            problemAt(m_indicatorGroup, GroupStatus::Suspicious,
                      {"iR = ", iR, " says 6RRRtR is in section 3, but section 3 has none"});
        }
        if (!wantOne && inOne) {
            problemAt(m_precipitationGroup[0], GroupStatus::Suspicious,
                      {"iR = ", iR, " says there is no 6RRRtR in section 1 (code table 1819)"});
        }
        if (!wantThree && inThree) {
            problemAt(m_precipitationGroup[1], GroupStatus::Suspicious,
                      {"iR = ", iR, " says there is no 6RRRtR in section 3 (code table 1819)"});
        }
    }
    if (m_ix >= 0) {
        const bool want = m_ix == 1 || m_ix == 4 || m_ix == 7;
        const bool has = m_weatherGroup != SIZE_MAX;
        const char ixDigit = static_cast<char>('0' + m_ix);
        const std::string_view ix(&ixDigit, 1);
        if (want && !has) {
            problemAt(m_indicatorGroup, GroupStatus::Suspicious,
                      {"ix = ", ix, " says the 7-group is included, but there is none"});
        } else if (!want && has) {
            problemAt(m_weatherGroup, GroupStatus::Suspicious,
                      {"ix = ", ix, " says the 7-group is omitted (code table 1860)"});
        }
    }
    if (m_windWantsHighSpeed && !m_windGotHighSpeed) {
        problemAt(m_windGroup, GroupStatus::Suspicious, {"ff = 99, but no 00fff group follows"});
    }
}

void Decoder::run() {
    if (groupCount() == 0) return;
    m_group = text(0);
    decodeSectionZero();
    m_section = 0;
    while (m_index < groupCount()) {
        if (decodeHeader()) {
            m_positional = false;
            continue;
        }
        if (m_positional) {
            // iRixhVV and Nddff have no indicator: they are known by their place.
            m_section = 1;
            decodeIndicators();
            if (m_index < groupCount() && !decodeHeader()) {
                decodeCloudAndWind();
            }
            m_positional = false;
            continue;
        }
        switch (m_section) {
            case 1:
                decodeSectionOneGroup();
                break;
            case 2:
                decodeSectionTwoGroup();
                break;
            case 3:
                decodeSectionThreeGroup();
                break;
            case 4:
                decodeSectionFourGroup();
                break;
            default:
                begin(5, "national");
                keepRaw() += "national group, kept as sent";
                finish();
                break;
        }
    }
    finalChecks();
}

// Longest message buffer a reused group slot keeps; real messages are well under it.
constexpr std::size_t kKeptMessageCapacity = 256;

// Lists a group found by the splitter in slot `used` of r.groups. The slots of the previous report are reused
// as they are (a message keeps its buffer), so every member is set here as a new ReportGroup would have it.
void appendGroup(SynopReport& r, std::size_t& used, std::size_t offset, std::size_t length) {
    if (used == r.groups.size()) r.groups.emplace_back();
    ReportGroup& g = r.groups[used++];
    g.offset = static_cast<std::uint32_t>(offset);
    g.length = static_cast<std::uint32_t>(length);
    g.section = 0;
    g.form = {};
    g.status = GroupStatus::Decoded;
    g.keptRaw = false;
    // Most groups have no message. A long one (about a long garbled group) is let go rather than kept, so
    // that a reused report holds a few hundred bytes per slot at most, whatever the reports before it were.
    if (!g.message.empty()) {
        g.message.clear();
        if (g.message.capacity() > kKeptMessageCapacity) g.message.shrink_to_fit();
    }
    g.firstElement = 0;
    g.elementCount = 0;
}

// Blanks separate groups: the space and the controls from tab to carriage return. A table, because the
// splitter asks for every byte of the report.
constexpr std::array<bool, 256> kBlank = [] {
    std::array<bool, 256> blank{};
    blank[' '] = true;
    for (std::size_t c = '\t'; c <= '\r'; ++c) blank[c] = true;
    return blank;
}();

bool isBlank(char c) { return kBlank[static_cast<unsigned char>(c)]; }

// Where the group that begins at `start` ends: at the next blank or at the end of the text.
std::size_t groupEnd(std::string_view t, std::size_t start) {
    // Most groups are five characters and a blank: those are tested together before walking the group.
    if (t.size() - start > 5) {
        const int blanksInside =
            isBlank(t[start + 1]) + isBlank(t[start + 2]) + isBlank(t[start + 3]) + isBlank(t[start + 4]);
        if (blanksInside == 0 && isBlank(t[start + 5])) return start + 5;
    }
    std::size_t i = start + 1;
    while (i < t.size() && !isBlank(t[i])) ++i;
    return i;
}

}  // namespace

SynopReport DecodeReport(std::string_view text) {
    SynopReport r;
    DecodeReport(text, r);
    return r;
}

void DecodeReport(std::string_view text, SynopReport& r) {
    // Every member is started afresh in place; the text, the station identifier and the two lists keep
    // their capacity, the groups their slots. (Assigning a new SynopReport would build and copy the whole
    // object on each call.)
    r.text.clear();
    r.form = ReportForm::Unknown;
    r.stationId.clear();
    r.stationNumber = {};
    r.nil = false;
    r.day = {};
    r.hour = {};
    r.minute = {};
    r.windUnit = WindUnit::Unknown;
    r.windMeasured = false;
    r.latitudeDeg = {};
    r.longitudeDeg = {};
    r.marsdenSquare = {};
    r.elevationM = {};
    r.values = CommonValues{};
    r.elements.clear();
    r.verdict = ReportVerdict{};
    const bool cut = text.size() > kMaxFullReportLength;
    r.text.assign(text.substr(0, kMaxFullReportLength));
    const std::string_view t = r.text;

    // Split into groups first: the decoder looks ahead. A group and its blank take six bytes, which sizes
    // both vectors once for a usual report.
    r.groups.reserve(t.size() / 6 + 2);
    r.elements.reserve(t.size() / 2 + 8);
    std::size_t endGroup = SIZE_MAX;  // index of the first group after "="
    std::size_t used = 0;
    for (std::size_t i = 0; i < t.size();) {
        if (isBlank(t[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        i = groupEnd(t, start);
        std::size_t end = i;
        // "=" ends the report, glued to its last group or alone; checked once here, since few groups have it.
        if (t[end - 1] == '=') {
            while (end > start && t[end - 1] == '=') --end;
            if (endGroup == SIZE_MAX) endGroup = end > start ? used + 1 : used;
        }
        if (end > start) appendGroup(r, used, start, end - start);
    }
    r.groups.resize(used);  // drops the slots the previous report had beyond this one's groups
    const std::size_t reportGroups = std::min(endGroup, r.groups.size());
    if (cut) {
        ReportGroup& g = r.groups.emplace_back();
        g.offset = static_cast<std::uint32_t>(kMaxFullReportLength);
        g.length = 0;
    }

    Decoder decoder(r, reportGroups);
    decoder.run();
    const std::uint8_t lastSection = reportGroups > 0 ? r.groups[reportGroups - 1].section : 0;

    // Whatever follows "=" or the length limit is listed, never read.
    for (std::size_t i = reportGroups; i < r.groups.size(); ++i) {
        ReportGroup& g = r.groups[i];
        g.form = "?";
        raiseStatus(r.verdict, g, GroupStatus::NotPlaced);
        g.section = lastSection;
        g.firstElement = static_cast<std::uint32_t>(r.elements.size());
        if (g.length == 0) {
            g.message = "text after " + std::to_string(kMaxFullReportLength) + " bytes is not read";
        } else {
            g.message = "\"";
            appendQuoted(g.message, r.groupText(g));
            g.message += "\" stands after the end of the report (=)";
        }
    }

    // The counts were kept as the statuses were raised (see raiseStatus); the worst follows from them.
    ReportVerdict& v = r.verdict;
    v.worst = v.notPlaced > 0    ? GroupStatus::NotPlaced
              : v.invalid > 0    ? GroupStatus::Invalid
              : v.suspicious > 0 ? GroupStatus::Suspicious
                                 : GroupStatus::Decoded;
}

std::string_view StatusName(GroupStatus status) {
    switch (status) {
        case GroupStatus::Decoded:
            return "decoded";
        case GroupStatus::Suspicious:
            return "suspicious";
        case GroupStatus::Invalid:
            return "invalid";
        case GroupStatus::NotPlaced:
            return "not placed";
    }
    return "";
}

std::string_view StateName(ValueState state) {
    switch (state) {
        case ValueState::Absent:
            return "absent";
        case ValueState::NotReported:
            return "not reported";
        case ValueState::Reported:
            return "reported";
        case ValueState::Invalid:
            return "invalid";
    }
    return "";
}
