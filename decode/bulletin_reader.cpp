#include "decode/bulletin_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "decode/report_decoder.h"
#include "decode/text_scan.h"

// Every report the reader gives is read whole by the full reading.
static_assert(kMaxNormalisedReportLength <= kMaxFullReportLength);

namespace {

// What a byte does to the text around it. The reader looks each byte up once.
enum CharacterClass : std::uint8_t {
    kGroupCharacter,  // printable ASCII other than "="
    kBlank,           // blank, tab, VT, FF, the other control characters and DEL: they only separate groups
    kLineFeed,
    kCarriageReturn,
    kEquals,      // end of report
    kFrame,       // SOH and ETX: start and end of a GTS message
    kUnreadable,  // 0x80 to 0xFF: no report character; read as '/'
};

constexpr std::array<std::uint8_t, 256> makeCharacterClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (c >= 0x21 && c <= 0x7E) {
            classes[c] = kGroupCharacter;
        } else if (c >= 0x80) {
            classes[c] = kUnreadable;
        } else {
            classes[c] = kBlank;
        }
    }
    classes[static_cast<unsigned char>('\n')] = kLineFeed;
    classes[static_cast<unsigned char>('\r')] = kCarriageReturn;
    classes[static_cast<unsigned char>('=')] = kEquals;
    classes[0x01] = kFrame;
    classes[0x03] = kFrame;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kCharacterClasses = makeCharacterClasses();

std::uint8_t classOf(char c) { return kCharacterClasses[static_cast<unsigned char>(c)]; }

using text_scan::equalsIgnoringCase;
using text_scan::isDigit;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Letters where the pattern has 'A', digits where it has '9'.
bool matchesPattern(std::string_view group, std::string_view pattern) {
    if (group.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (pattern[i] == 'A' ? !isLetter(group[i]) : !isDigit(group[i])) return false;
    }
    return true;
}

// T1T2A1A2ii CCCC YYGGgg BBB, by position in the heading line.
constexpr std::array<std::string_view, 4> kHeadingPatterns = {"AAAA99", "AAAA", "999999", "AAA"};
constexpr std::size_t kShortestHeading = 3;

bool fitsHeading(std::string_view group, std::size_t position) {
    return position < kHeadingPatterns.size() && matchesPattern(group, kHeadingPatterns[position]);
}

// YYGGiw: day, hour, and the wind unit indicator, which may be missing.
bool isDateTimeGroup(std::string_view group) {
    return group.size() == 5 && isDigit(group[0]) && isDigit(group[1]) && isDigit(group[2]) &&
           isDigit(group[3]) && (isDigit(group[4]) || group[4] == '/');
}

// IIiii
bool isStationIndex(std::string_view group) { return matchesPattern(group, "99999"); }

bool isArchiveStamp(std::string_view group) { return matchesPattern(group, "999999999999"); }

// The MiMiMjMj group `group` is (any case), or null.
const ReportFormGroup* reportFormGroupOf(std::string_view group) {
    if (group.size() != 4) return nullptr;
    for (const ReportFormGroup& start : kReportFormGroups) {
        if (equalsIgnoringCase(group, start.group)) return &start;
    }
    return nullptr;
}

// D....D: a ship's call sign, "SHIP", or a buoy's or platform's number.
bool isCallSign(std::string_view group) {
    if (group.size() < 3 || group.size() > 9) return false;
    for (char c : group) {
        if (!isLetter(c) && !isDigit(c)) return false;
    }
    return true;
}

bool isNil(std::string_view group) { return equalsIgnoringCase(group, "NIL"); }

}  // namespace

std::string BulletinHeading::text() const {
    std::string line = designator + ' ' + centre + ' ' + time;
    if (!amendment.empty()) line += ' ' + amendment;
    return line;
}

BulletinReader::BulletinReader(std::string fileName) : m_fileName(std::move(fileName)) {
    m_group.reserve(64);
}

// The bulk of a report: a five-character group that begins with a digit or a solidus, neither first on its
// line nor one of the first groups, which alone need checks (a heading, NIL, a sea report's YYGGiw). Such a
// group can be no MiMiMjMj, heading, ZCZC or NNNN either, so it goes straight into the text. It is written
// here rather than through addGroup on purpose: none of addGroup's checks apply to it, and skipping them
// makes reading a stream some 5 % faster.
inline bool BulletinReader::appendPlainGroup(const char* group, std::size_t length) {
    if (length != 5 || m_phase != Phase::InReport || !m_lineHasGroup || m_candidateCount != 0 ||
        m_hasStampCandidate || m_reportGroups < 3 || m_textLength + 1 + 5 + 1 > kMaxNormalisedReportLength ||
        !(isDigit(group[0]) || group[0] == '/')) {
        return false;
    }
    m_text[m_textLength] = ' ';
    std::memcpy(m_text.data() + m_textLength + 1, group, 5);
    m_textLength += 6;
    ++m_reportGroups;
    return true;
}

void BulletinReader::Feed(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t cls = classOf(data[i]);
        if (cls == kLineFeed) {
            endGroup();
            m_pendingCarriageReturn = false;
            endLine();
            ++i;
            continue;
        }
        // CR CR LF is one line end, and so is a CR that no LF follows.
        if (m_pendingCarriageReturn && cls != kCarriageReturn) {
            m_pendingCarriageReturn = false;
            endLine();
        }
        switch (cls) {
            case kGroupCharacter: {
                std::size_t end = i + 1;
                while (end < size && classOf(data[end]) == kGroupCharacter) ++end;
                if (!m_inGroup && end < size && classOf(data[end]) != kUnreadable) {
                    // The whole group lies in this chunk: read it where it stands, without a copy.
                    const std::size_t length = end - i;
                    if (!appendPlainGroup(data + i, length)) {
                        onGroup(std::string_view(data + i, std::min(length, kMaxNormalisedReportLength)),
                                m_consumed + i, m_line, false);
                    }
                    // Most groups end at one blank, which needs no more than stepping over.
                    if (data[end] == ' ') ++end;
                } else {
                    takeGroupCharacters(data + i, end - i, m_consumed + i);
                }
                i = end;
                continue;
            }
            case kUnreadable: {
                static constexpr char kSolidus = '/';
                takeGroupCharacters(&kSolidus, 1, m_consumed + i);
                m_groupGarbled = true;
                break;
            }
            case kCarriageReturn:
                endGroup();
                m_pendingCarriageReturn = true;
                break;
            case kEquals:
                endGroup();
                onEquals();
                break;
            case kFrame:
                endGroup();
                replayHeadingCandidate();
                endBulletin();
                // What follows SOH starts afresh, so a heading right after it still counts as a line's start.
                m_lineHasGroup = false;
                break;
            default:
                endGroup();
                break;
        }
        ++i;
    }
    m_consumed += size;
}

void BulletinReader::Finish() {
    endGroup();
    if (m_pendingCarriageReturn || m_lineHasGroup) {
        m_pendingCarriageReturn = false;
        endLine();
    }
    endBulletin();
}

bool BulletinReader::Next(BulletinReport& out) {
    if (m_readyTaken == m_readyCount) return false;
    // Swapped, so that the slot gets the caller's buffers back for the next report; the caller's old heading
    // is let go rather than kept alive in the slot.
    BulletinReport& ready = m_ready[m_readyTaken++];
    std::swap(out, ready);
    ready.origin.heading.reset();
    if (m_readyTaken == m_readyCount) m_readyTaken = m_readyCount = 0;
    return true;
}

std::size_t BulletinReader::HeldBytes() const {
    std::size_t held = m_fileName.capacity() + m_group.capacity() + m_section0.capacity() + sizeof m_text +
                       m_station.capacity() + m_stray.capacity();
    for (const PendingGroup& pending : m_candidate) held += sizeof pending + pending.text.capacity();
    for (const BulletinReport& report : m_ready) {
        held += sizeof report + report.text.capacity() + report.station.capacity() +
                report.origin.file.capacity();
    }
    return held;
}

void BulletinReader::takeGroupCharacters(const char* begin, std::size_t count, std::uint64_t offset) {
    if (!m_inGroup) {
        m_inGroup = true;
        m_group.clear();
        m_groupOffset = offset;
        m_groupLine = m_line;
        m_groupGarbled = false;
    }
    // A group this long cannot fit in any report, so what lies past the bound need not be kept.
    const std::size_t room = kMaxNormalisedReportLength - m_group.size();
    m_group.append(begin, count < room ? count : room);
}

void BulletinReader::endGroup() {
    if (!m_inGroup) return;
    m_inGroup = false;
    onGroup(m_group, m_groupOffset, m_groupLine, m_groupGarbled);
}

void BulletinReader::onGroup(std::string_view group, std::uint64_t offset, std::uint64_t line, bool garbled) {
    const bool firstOnLine = !m_lineHasGroup;
    m_lineHasGroup = true;
    if (m_hasStampCandidate) {
        if (reportFormGroupOf(group) != nullptr) {
            m_hasStampCandidate = false;
            m_nextStamp = m_stampCandidate.text;
        } else {
            replayStampCandidate();
        }
    } else if (firstOnLine && isArchiveStamp(group)) {
        m_stampCandidate.text.assign(group);
        m_stampCandidate.offset = offset;
        m_stampCandidate.line = line;
        m_stampCandidate.garbled = garbled;
        m_hasStampCandidate = true;
        return;
    }
    if (m_candidateCount > 0 || (firstOnLine && fitsHeading(group, 0))) {
        if (m_candidate.size() == m_candidateCount) m_candidate.emplace_back();
        PendingGroup& pending = m_candidate[m_candidateCount++];
        pending.text.assign(group);
        pending.offset = offset;
        pending.line = line;
        pending.garbled = garbled;
        if (!fitsHeading(group, m_candidateCount - 1)) replayHeadingCandidate();
        return;
    }
    dispatchGroup(group, offset, line, garbled);
}

void BulletinReader::replayStampCandidate() {
    m_hasStampCandidate = false;
    dispatchGroup(m_stampCandidate.text, m_stampCandidate.offset, m_stampCandidate.line,
                  m_stampCandidate.garbled);
}

void BulletinReader::endLine() {
    if (m_hasStampCandidate) replayStampCandidate();
    if (m_candidateCount >= kShortestHeading) {
        endBulletin();
        m_heading = std::make_shared<const BulletinHeading>(
            BulletinHeading{m_candidate[0].text, m_candidate[1].text, m_candidate[2].text,
                            m_candidateCount > 3 ? m_candidate[3].text : std::string()});
        m_candidateCount = 0;
    } else {
        replayHeadingCandidate();
    }
    if (m_phase == Phase::SkipLine) {
        completeStray();
        m_phase = Phase::BetweenReports;
    }
    ++m_line;
    m_lineHasGroup = false;
}

void BulletinReader::replayHeadingCandidate() {
    const std::size_t count = m_candidateCount;
    m_candidateCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const PendingGroup& pending = m_candidate[k];
        dispatchGroup(pending.text, pending.offset, pending.line, pending.garbled);
    }
}

void BulletinReader::dispatchGroup(std::string_view group, std::uint64_t offset, std::uint64_t line,
                                   bool garbled) {
    if (const ReportFormGroup* start = reportFormGroupOf(group)) {
        startSection0(start->form, start->group, offset, line);
        return;
    }
    if (takeCommaStamp(group, offset, line)) return;
    if (group.size() == 4) {
        if (equalsIgnoringCase(group, "NNNN") || equalsIgnoringCase(group, "ZCZC")) {
            endBulletin();
            return;
        }
    }
    switch (m_phase) {
        case Phase::AwaitDateTime:
            if (isDateTimeGroup(group)) {
                m_section0 += ' ';
                m_section0 += group;
                m_section0Garbled = garbled;
                m_phase = Phase::BetweenReports;
            } else {
                m_phase = Phase::Idle;
            }
            break;
        case Phase::BetweenReports:
            openReport(group, offset, line);
            break;
        case Phase::InReport:
            addGroup(group, garbled);
            break;
        case Phase::SkipLine:
            addStray(group, garbled);
            break;
        case Phase::Idle:
        case Phase::SkipReport:
            break;
    }
}

void BulletinReader::startSection0(ReportForm form, std::string_view mimimjmj, std::uint64_t offset,
                                   std::uint64_t line) {
    completeStray();
    closeReport(true);
    m_form = form;
    m_section0.assign(mimimjmj);
    m_section0Garbled = false;
    m_section0Offset = offset;
    m_section0Line = line;
    m_section0HasReport = false;
    m_section0Stamp.swap(m_nextStamp);
    m_nextStamp.clear();
    m_phase = m_form == ReportForm::Land ? Phase::AwaitDateTime : Phase::BetweenReports;
}

void BulletinReader::openReport(std::string_view group, std::uint64_t offset, std::uint64_t line) {
    if (m_form == ReportForm::Land ? !isStationIndex(group) : !isCallSign(group)) {
        m_phase = Phase::SkipLine;
        startStray(group, offset, line, false);
        return;
    }
    // In the one-line form the report's text begins at its MiMiMjMj.
    const bool oneLineForm = !m_section0HasReport && line == m_section0Line;
    m_section0HasReport = true;
    m_reportOffset = oneLineForm ? m_section0Offset : offset;
    m_reportLine = oneLineForm ? m_section0Line : line;
    m_textLength = 0;
    appendGroup(m_section0);
    m_text[m_textLength++] = ' ';
    appendGroup(group);
    m_station.assign(group);
    m_reportGroups = 1;
    m_reportNil = false;
    m_reportGarbled = m_section0Garbled;
    m_phase = Phase::InReport;
}

void BulletinReader::addGroup(std::string_view group, bool garbled) {
    if (m_form != ReportForm::Land && m_reportGroups == 1 && !isDateTimeGroup(group) && !isNil(group)) {
        // A call sign must be followed by YYGGiw; without it the line is not a report.
        m_phase = Phase::SkipLine;
        startStray(m_station, m_reportOffset, m_reportLine, m_reportGarbled);
        addStray(group, garbled);
        return;
    }
    const bool nilPosition = m_reportGroups == 1 || (m_form != ReportForm::Land && m_reportGroups == 2);
    if (nilPosition && isNil(group)) m_reportNil = true;
    // Room for the blank before the group and the closing "=".
    if (m_textLength + 1 + group.size() + 1 > kMaxNormalisedReportLength) {
        completeReport(true, false);
        m_phase = Phase::SkipReport;
        return;
    }
    m_text[m_textLength++] = ' ';
    appendGroup(group);
    ++m_reportGroups;
    m_reportGarbled = m_reportGarbled || garbled;
}

void BulletinReader::appendGroup(std::string_view group) {
    // Nearly every group has five characters; a copy of known length needs no call.
    if (group.size() == 5) {
        std::memcpy(m_text.data() + m_textLength, group.data(), 5);
    } else {
        std::memcpy(m_text.data() + m_textLength, group.data(), group.size());
    }
    m_textLength += group.size();
}

void BulletinReader::onEquals() {
    replayHeadingCandidate();
    switch (m_phase) {
        case Phase::InReport:
            completeReport(false, false);
            m_phase = Phase::BetweenReports;
            break;
        case Phase::SkipLine:
            completeStray();
            m_phase = Phase::BetweenReports;
            break;
        case Phase::SkipReport:
            m_phase = Phase::BetweenReports;
            break;
        case Phase::AwaitDateTime:
            m_phase = Phase::Idle;
            break;
        case Phase::Idle:
        case Phase::BetweenReports:
            break;
    }
}

void BulletinReader::endBulletin() {
    completeStray();
    closeReport(true);
    m_heading.reset();
    m_section0.clear();
    m_phase = Phase::Idle;
}

void BulletinReader::closeReport(bool unterminated) {
    if (m_phase == Phase::InReport) completeReport(false, unterminated);
    if (m_phase == Phase::InReport || m_phase == Phase::SkipReport) m_phase = Phase::BetweenReports;
}

BulletinReport& BulletinReader::readySlot(std::uint64_t line, std::uint64_t byteOffset) {
    if (m_readyCount == m_ready.size()) m_ready.emplace_back();
    BulletinReport& report = m_ready[m_readyCount++];
    report.origin.file.assign(m_fileName);
    report.origin.line = line;
    report.origin.byteOffset = byteOffset;
    report.origin.heading = m_heading;
    return report;
}

void BulletinReader::completeReport(bool truncated, bool unterminated) {
    BulletinReport& report = readySlot(m_reportLine, m_reportOffset);
    report.form = m_form;
    report.text.assign(m_text.data(), m_textLength);
    report.text += '=';
    report.station.assign(m_station);
    report.nil = m_reportNil;
    report.truncated = truncated;
    report.unterminated = unterminated;
    report.garbled = m_reportGarbled;
    report.stray = false;
    report.archiveStamp.assign(m_section0Stamp);
}

// "IIiii,YYYY,MM,DD,HH,mm,AAXX": the comma form of an archive line's prefix, glued to its MiMiMjMj.
bool BulletinReader::takeCommaStamp(std::string_view group, std::uint64_t offset, std::uint64_t line) {
    const std::size_t lastComma = group.rfind(',');
    if (lastComma == std::string_view::npos) return false;
    const ReportFormGroup* start = reportFormGroupOf(group.substr(lastComma + 1));
    if (start == nullptr) return false;
    // The station, then year, month, day, hour and minute.
    constexpr std::size_t kWidths[] = {5, 4, 2, 2, 2, 2};
    std::string stamp;
    std::string_view rest = group.substr(0, lastComma);
    for (std::size_t field = 0; field < 6; ++field) {
        const std::size_t comma = field < 5 ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos) return false;
        const std::string_view digits = rest.substr(0, comma);
        const bool fixed = field < 2;
        if (digits.empty() || digits.size() > kWidths[field] || (fixed && digits.size() != kWidths[field]) ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        if (field > 0) stamp.append(kWidths[field] - digits.size(), '0').append(digits);
        rest = field < 5 ? rest.substr(comma + 1) : std::string_view();
    }
    m_nextStamp = stamp;
    startSection0(start->form, start->group, offset + lastComma + 1, line);
    return true;
}

void BulletinReader::startStray(std::string_view text, std::uint64_t offset, std::uint64_t line,
                                bool garbled) {
    if (!m_giveStray) return;
    m_inStray = true;
    m_stray.clear();
    m_strayOffset = offset;
    m_strayLine = line;
    m_strayGarbled = false;
    m_strayCut = false;
    addStray(text, garbled);
}

void BulletinReader::addStray(std::string_view group, bool garbled) {
    if (!m_inStray || m_strayCut) return;
    // Bounded as a report is: what lies past the bound is skipped.
    if (m_stray.size() + 1 + group.size() > kMaxNormalisedReportLength) {
        m_strayCut = true;
        return;
    }
    if (!m_stray.empty()) m_stray += ' ';
    m_stray += group;
    m_strayGarbled = m_strayGarbled || garbled;
}

void BulletinReader::completeStray() {
    if (!m_inStray) return;
    m_inStray = false;
    BulletinReport& report = readySlot(m_strayLine, m_strayOffset);
    report.form = ReportForm::Unknown;
    report.text.assign(m_stray);
    report.station.clear();
    report.nil = false;
    report.truncated = m_strayCut;
    report.unterminated = false;
    report.garbled = m_strayGarbled;
    report.stray = true;
    report.archiveStamp.clear();
}

std::vector<BulletinReport> ReadBulletinReports(std::string_view bytes, const std::string& fileName) {
    BulletinReader reader(fileName);
    reader.Feed(bytes);
    reader.Finish();
    std::vector<BulletinReport> reports;
    BulletinReport report;
    while (reader.Next(report)) reports.push_back(std::move(report));
    return reports;
}
