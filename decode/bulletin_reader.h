#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/report_form.h"

/// Longest normalised report text the reader gives, "=" included. A report that would grow past it is cut
/// after its last whole group that fits and flagged `truncated`; the rest of it is skipped. Real reports
/// stay far below this (a long one with sections 3 and 5 has some 400 characters).
inline constexpr std::size_t kMaxNormalisedReportLength = 4096;

/// The abbreviated heading of a bulletin: T1T2A1A2ii CCCC YYGGgg [BBB].
struct BulletinHeading {
    std::string designator;  ///< T1T2A1A2ii, e.g. "SMCU20"
    std::string centre;      ///< CCCC, e.g. "MUHV"
    std::string time;        ///< YYGGgg, e.g. "310000"
    std::string amendment;   ///< BBB (e.g. "CCA", "RRB", "AAA"), empty when the heading has none

    /// The heading as one line with single blanks: "SMRO01 YRBK 171200 CCA".
    std::string text() const;

    bool operator==(const BulletinHeading&) const = default;
};

/// Where a report came from.
struct ReportOrigin {
    std::string file;              ///< the name the caller gave the reader
    std::uint64_t line = 0;        ///< 1-based line of the report's first character
    std::uint64_t byteOffset = 0;  ///< 0-based offset of the report's first character in the whole stream
    /// The heading of the bulletin the report is in, or null. Shared by the bulletin's reports, never
    /// changed.
    std::shared_ptr<const BulletinHeading> heading;
};

/// Where a binary message (BUFR) put its station: what the text of a land report has no place for.
struct CarriedPosition {
    double latitudeDeg = 0;            ///< north positive
    double longitudeDeg = 0;           ///< east positive
    std::optional<double> elevationM;  ///< height of the station's ground above mean sea level
};

/// One report cut out of the input.
struct BulletinReport {
    ReportOrigin origin;
    ReportForm form = ReportForm::Land;
    /// The report as one line: its section 0 groups first ("AAXX YYGGiw IIiii ...", "BBXX D....D YYGGiw
    /// ..."), the groups separated by single blanks, "=" at the end and nowhere else. MiMiMjMj is in
    /// capitals; every other group is as received. A text DecodeSynop can read as it stands.
    std::string text;
    /// IIiii of a land report, the call sign (D....D) of a sea or mobile land report, as received.
    std::string station;
    /// The report is "IIiii NIL" (or "D....D [YYGGiw] NIL"): the station sent nothing; do not decode it.
    bool nil = false;
    /// The report was longer than kMaxNormalisedReportLength and was cut there.
    bool truncated = false;
    /// No "=" ended the report: the next section 0, a heading, the end of the bulletin or of the input did.
    bool unterminated = false;
    /// The report (or its shared section 0) held bytes that cannot be in a report (0x80 to 0xFF); each was
    /// replaced by '/', so that the groups keep their length and the value reads as missing.
    bool garbled = false;
    /// No report: text that stood where a report should begin but begins none (see
    /// BulletinReader::GiveStrayText). `text` holds its groups separated by single blanks, without "=";
    /// `form` is Unknown and `station` empty.
    bool stray = false;
    /// The date and time an archive line gave before the report's section 0, as 12 digits YYYYMMDDhhmm:
    /// "202301171200 AAXX 17121 ..." or "15280,2023,01,17,12,00,AAXX 17121 ...". Empty without one.
    std::string archiveStamp;
    /// The position the binary message this report was read from gave, when it gave one. The reader of
    /// binary inputs (report/) sets it; text never does.
    std::optional<CarriedPosition> carriedPosition;
};

/// Cuts any text into SYNOP reports (FM 12 AAXX, FM 13 BBXX, FM 14 OOXX): one report per line as well as GTS
/// bulletins with their framing. Fed in chunks of any size; the result does not depend on where the chunks
/// end. It holds only the current bulletin's heading and section 0, the current report and the reports
/// completed but not yet taken, so memory stays bounded whatever the input. It never fails.
///
/// How the text is read:
/// - A line ends at LF, or at a run of CRs with or without a LF after it: CR CR LF is one line end.
/// - Groups are separated by blanks, line ends and the other control characters (0x00 to 0x1F and 0x7F)
///   but SOH (0x01) and ETX (0x03); "=" ends a report and also separates groups ("92013=", "nil=",
///   "92013 =").
///   Bytes 0x80 to 0xFF cannot be in a report and become '/' (see `garbled`).
/// - SOH, ETX, a "ZCZC" group (start of a transmission) and an "NNNN" group (its end) end the bulletin: the
///   open report, the heading and the section 0 are closed. Case does not matter for ZCZC and NNNN.
/// - A line of exactly the groups T1T2A1A2ii CCCC YYGGgg [BBB] (four letters and two digits, four letters,
///   six digits, three letters) is an abbreviated heading: it ends the open report and the bulletin and
///   starts a new bulletin whose reports carry it. Any such heading counts, SYNOP or not: a bulletin of
///   another kind simply has no section 0, so its text gives no reports.
/// - A group AAXX, BBXX or OOXX (any case) wherever it stands starts a new section 0 and ends the open
///   report. AAXX takes the next group as YYGGiw (four digits and iw, a digit or '/'; otherwise the section 0
///   is dropped and the text up to the next one is skipped). The section 0 holds for every report after it
///   until the bulletin ends or another section 0 starts. Its reports may follow on the same line or on the
///   next lines, so "AAXX 22091 12105 ...=" on one line (the one-report-per-line form, "=" or not) and a
///   bulletin with one "AAXX YYGGiw" line for many reports read alike.
/// - A report runs from its first group to "=", over any number of lines and blank lines. Its first group
///   must be IIiii (five digits) for AAXX, a call sign of three to nine letters and digits followed by
///   YYGGiw (or NIL) for BBXX and OOXX. Text where a report should start but does not is skipped up to the
///   end of its line or the next "=". Text outside any section 0 (channel numbers, other bulletins, garbage)
///   is skipped.
/// - The report's first character is its first group's, or that of its MiMiMjMj when the report follows
///   its section 0 on the same line (the one-line form).
/// - An archive line may put a date and time before its MiMiMjMj: a first group of 12 digits YYYYMMDDhhmm
///   followed by AAXX, BBXX or OOXX on the same line, or the comma form IIiii,YYYY,MM,DD,HH,mm,AAXX (a
///   field of one digit counts too). The section 0 it starts carries the stamp (`archiveStamp`); the
///   prefix itself is no text of a report. A 12-digit group not followed so is read as any other group.
/// - Reports are given in input order; a bulletin received twice gives its reports twice.
class BulletinReader {
  public:
    /// `fileName` goes into every report's origin; the reader never opens it.
    explicit BulletinReader(std::string fileName);

    /// Reads the next bytes of the stream. The reports they complete wait for Next.
    void Feed(std::string_view bytes);
    /// Ends the stream: the open report is given (flagged `unterminated`) and the bulletin is closed. Bytes
    /// fed afterwards read as a new stream, offsets and lines counting on.
    void Finish();
    /// Moves the next completed report into `out` (reusing its buffers) and returns true, or returns false
    /// when none is waiting.
    bool Next(BulletinReport& out);
    /// Whether text that stands where a report should begin but begins none (inside a section 0, e.g. after a
    /// report's "=") is given too, as a report flagged `stray`, in its place among the reports. Off by
    /// default: the reader then skips it silently. Set it before the first Feed.
    void GiveStrayText(bool give) { m_giveStray = give; }

    /// Bytes the reader holds in its buffers (reserved capacity included): a few times
    /// kMaxNormalisedReportLength, plus slots for as many reports as one Feed completed, which the reader
    /// keeps for reuse. Bounded by the largest chunk fed, never by the length of the stream.
    std::size_t HeldBytes() const;

  private:
    enum class Phase {
        Idle,            // no section 0: everything but headings and MiMiMjMj is skipped
        AwaitDateTime,   // after AAXX: YYGGiw comes next
        BetweenReports,  // the next group starts a report
        InReport,        // groups go into the current report
        SkipReport,      // the current report was cut: skip to its end
        SkipLine,        // text where a report should start: skip to the end of line or "="
    };

    struct PendingGroup {
        std::string text;
        std::uint64_t offset = 0;
        std::uint64_t line = 0;
        bool garbled = false;
    };

    bool appendPlainGroup(const char* group, std::size_t length);
    void takeGroupCharacters(const char* begin, std::size_t count, std::uint64_t offset);
    void endGroup();
    void onGroup(std::string_view group, std::uint64_t offset, std::uint64_t line, bool garbled);
    void endLine();
    void replayHeadingCandidate();
    void dispatchGroup(std::string_view group, std::uint64_t offset, std::uint64_t line, bool garbled);
    void startSection0(ReportForm form, std::string_view mimimjmj, std::uint64_t offset, std::uint64_t line);
    bool takeCommaStamp(std::string_view group, std::uint64_t offset, std::uint64_t line);
    void replayStampCandidate();
    void openReport(std::string_view group, std::uint64_t offset, std::uint64_t line);
    void addGroup(std::string_view group, bool garbled);
    void appendGroup(std::string_view group);
    void onEquals();
    void endBulletin();
    void closeReport(bool unterminated);
    void completeReport(bool truncated, bool unterminated);
    // The next slot of the ready list with its origin (this file, its heading) filled in.
    BulletinReport& readySlot(std::uint64_t line, std::uint64_t byteOffset);
    void startStray(std::string_view text, std::uint64_t offset, std::uint64_t line, bool garbled);
    void addStray(std::string_view group, bool garbled);
    void completeStray();

    std::string m_fileName;
    std::uint64_t m_consumed = 0;  // bytes fed before the current chunk
    std::uint64_t m_line = 1;
    bool m_pendingCarriageReturn = false;

    // The group being read, cut at kMaxNormalisedReportLength: a longer one fits no report anyway.
    std::string m_group;
    std::uint64_t m_groupOffset = 0;
    std::uint64_t m_groupLine = 0;
    bool m_inGroup = false;
    bool m_groupGarbled = false;
    bool m_lineHasGroup = false;

    // A line whose first groups look like an abbreviated heading is held until it ends.
    std::vector<PendingGroup> m_candidate;
    std::size_t m_candidateCount = 0;

    std::shared_ptr<const BulletinHeading> m_heading;
    Phase m_phase = Phase::Idle;
    ReportForm m_form = ReportForm::Land;
    std::string m_section0;
    bool m_section0Garbled = false;
    std::uint64_t m_section0Offset = 0;
    std::uint64_t m_section0Line = 0;
    bool m_section0HasReport = false;
    std::string m_section0Stamp;
    // The archive stamp for the section 0 about to start, and a line's first group that may be one.
    std::string m_nextStamp;
    PendingGroup m_stampCandidate;
    bool m_hasStampCandidate = false;

    // The report's normalised text so far, without its "=".
    std::array<char, kMaxNormalisedReportLength> m_text{};
    std::size_t m_textLength = 0;
    std::string m_station;
    std::uint64_t m_reportOffset = 0;
    std::uint64_t m_reportLine = 0;
    std::size_t m_reportGroups = 0;
    bool m_reportNil = false;
    bool m_reportGarbled = false;

    // Text skipped where a report should begin, given as a stray report when asked for.
    bool m_giveStray = false;
    bool m_inStray = false;
    std::string m_stray;
    std::uint64_t m_strayOffset = 0;
    std::uint64_t m_strayLine = 0;
    bool m_strayGarbled = false;
    bool m_strayCut = false;

    // Completed reports; slots are reused so that a steady stream allocates nothing.
    std::vector<BulletinReport> m_ready;
    std::size_t m_readyCount = 0;
    std::size_t m_readyTaken = 0;
};

/// Reads a whole text at once: every report of `bytes`, in order.
std::vector<BulletinReport> ReadBulletinReports(std::string_view bytes, const std::string& fileName = {});
