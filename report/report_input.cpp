#include "report/report_input.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decode/synop_decoder.h"
#include "report/binary_input.h"
#include "report/stream_error.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// A line of decode and plot is read no further than the decoder reads it: kMaxReportLength characters,
// each at most 4 bytes of UTF-8. The rest of a longer line is read past, never held.
constexpr std::size_t kLongestLineBytes = 4 * kMaxReportLength;

enum class Outcome { Read, Failed, Stopped };

BinaryInputReader& binaryReader() {
    static BinaryInputReader reader;
    return reader;
}

// Closes the file on every path out of the read.
class OpenFile {
  public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// A gzip stream (RFC 1952) inflated as it arrives, in blocks, so that memory stays bounded whatever it
// expands to. Members written one after another (`cat a.gz b.gz`) read as one text, as gzip -d gives them.
class GzipInflater {
  public:
    GzipInflater() {
        // 16 + the largest window: a gzip header and trailer around the deflate data, nothing else.
        m_ready = ::inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
    }
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;
    ~GzipInflater() {
        if (m_ready) ::inflateEnd(&m_stream);
    }

    // Inflates the bytes and hands on the text in pieces; Failed (with the reason) for data that is not gzip.
    template <typename Give>
    Outcome Inflate(std::string_view bytes, Give give, std::string& reason) {
        if (!m_ready) {
            reason = "cannot start reading gzip data";
            return Outcome::Failed;
        }
        // zlib's interface takes no const input, but it never writes through next_in.
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_stream.avail_in = static_cast<uInt>(bytes.size());
        for (;;) {
            if (m_memberEnded) {
                if (m_stream.avail_in == 0) break;
                // Another member follows.
                ::inflateReset(&m_stream);
                m_memberEnded = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(m_text.data());
            m_stream.avail_out = static_cast<uInt>(m_text.size());
            const int result = ::inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                reason = std::string("not valid gzip data") +
                         (m_stream.msg ? std::string(" (") + m_stream.msg + ")" : "");
                return Outcome::Failed;
            }
            const std::size_t produced = m_text.size() - m_stream.avail_out;
            if (produced > 0) {
                const Outcome given = give(std::string_view(m_text.data(), produced));
                if (given != Outcome::Read) return given;
            }
            if (result == Z_STREAM_END) {
                m_memberEnded = true;
                continue;
            }
            // Z_BUF_ERROR: zlib wants more input. A full output block may leave more text inside zlib, even
            // with no input left.
            if (result == Z_BUF_ERROR || (m_stream.avail_in == 0 && m_stream.avail_out > 0)) break;
        }
        return Outcome::Read;
    }

    // Whether the data ended where a member ends, not cut short inside one.
    bool Complete() const { return m_memberEnded; }

  private:
    z_stream m_stream{};
    bool m_ready = false;
    bool m_memberEnded = false;
    std::array<char, kBlockBytes> m_text{};
};

// One input on its way to the bulletin reader: its bytes as they are, or inflated when they begin as gzip
// data do. Counts the reports it hands on.
class ReportFeed {
  public:
    ReportFeed(const std::string& name, const ReportSink& sink, bool strayText)
        : m_reader(name), m_sink(sink), m_binaryReader(CurrentBinaryInputReader()) {
        m_reader.GiveStrayText(strayText);
    }

    // The next bytes of the input.
    Outcome Take(std::string_view bytes, std::string& reason) {
        if (!m_gzip && !m_plain) {
            // Two bytes tell gzip data (1f 8b) from text; a pipe may hand them over one at a time.
            m_head.append(bytes);
            if (m_head.size() < 2) return Outcome::Read;
            if (static_cast<unsigned char>(m_head[0]) == 0x1F &&
                static_cast<unsigned char>(m_head[1]) == 0x8B) {
                m_gzip = std::make_unique<GzipInflater>();
            } else {
                m_plain = true;
            }
            std::string head;
            head.swap(m_head);
            return take(head, reason);
        }
        return take(bytes, reason);
    }

    // The input ended, or failed: what arrived is still handed on. Failed when gzip data were cut short.
    Outcome End(std::string& reason) {
        if (!m_head.empty()) {
            m_plain = true;
            std::string head;
            head.swap(m_head);
            if (take(head, reason) == Outcome::Stopped) return Outcome::Stopped;
        }
        if (m_binary) {
            m_reader.Feed(m_binaryReader->translate(m_bytes, m_notes, m_binaryReports));
            std::string().swap(m_bytes);
        } else if (!m_bytes.empty()) {
            // Fewer bytes than decide the format: text.
            m_reader.Feed(m_bytes);
        }
        m_reader.Finish();
        if (!drain()) return Outcome::Stopped;
        if (m_gzip && !m_gzip->Complete()) {
            reason = "the gzip data end too early";
            return Outcome::Failed;
        }
        return Outcome::Read;
    }

    std::uint64_t Reports() const { return m_reports; }
    /// What the binary reader could not read, one line each.
    const std::vector<std::string>& Notes() const { return m_notes; }

  private:
    Outcome take(std::string_view bytes, std::string& reason) {
        const auto give = [this, &reason](std::string_view text) {
            if (m_binaryReader != nullptr && !m_decided) {
                // The first bytes (after inflating) tell binary messages from text; a binary input is held
                // whole, because its reader needs every message entire.
                m_bytes.append(text);
                if (m_bytes.size() < 8) return Outcome::Read;
                m_decided = true;
                m_binary = m_binaryReader->recognises(m_bytes);
                if (m_binary) return Outcome::Read;
                text = m_bytes;
            } else if (m_binary) {
                if (m_bytes.size() + text.size() > kMaxBinaryInputBytes) {
                    reason =
                        "binary input larger than " + std::to_string(kMaxBinaryInputBytes >> 20) + " MiB";
                    return Outcome::Failed;
                }
                m_bytes.append(text);
                return Outcome::Read;
            }
            m_reader.Feed(text);
            if (!m_bytes.empty()) std::string().swap(m_bytes);
            return drain() ? Outcome::Read : Outcome::Stopped;
        };
        return m_gzip ? m_gzip->Inflate(bytes, give, reason) : give(bytes);
    }

    // Hands over what the reader has completed; false when the sink asked to stop. Stray text is handed on
    // but is no report.
    bool drain() {
        while (m_reader.Next(m_report)) {
            if (!m_report.stray) ++m_reports;
            carryPosition();
            if (!m_sink(m_report)) return false;
        }
        return true;
    }

    // The report read back from a binary message's text gets the position the message gave; the next message
    // report is waited for until a report matches it, so reports of the text around the messages get none.
    void carryPosition() {
        m_report.carriedPosition.reset();
        if (m_report.stray || m_nextBinaryReport >= m_binaryReports.size()) return;
        BinaryReport& expected = m_binaryReports[m_nextBinaryReport];
        if (m_report.text != expected.text) return;
        m_report.carriedPosition = expected.position;
        ++m_nextBinaryReport;
    }

    BulletinReader m_reader;
    BulletinReport m_report;
    const ReportSink& m_sink;
    std::unique_ptr<GzipInflater> m_gzip;
    bool m_plain = false;
    std::string m_head;
    std::uint64_t m_reports = 0;
    const BinaryInputReader* m_binaryReader;
    bool m_decided = false;
    bool m_binary = false;
    std::string m_bytes;  // the first bytes until the format is known; all of a binary input
    std::vector<std::string> m_notes;
    std::vector<BinaryReport> m_binaryReports;
    std::size_t m_nextBinaryReport = 0;
};

Outcome readFile(const std::string& name, ReportFeed& feed, std::string& reason) {
    const OpenFile file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        reason = std::strerror(errno);
        return Outcome::Failed;
    }
    std::array<char, kBlockBytes> block;
    for (;;) {
        const ssize_t got = ::read(file.Get(), block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            // What was read so far is still given: nothing that arrived is lost.
            std::string ignored;
            return feed.End(ignored) == Outcome::Stopped ? Outcome::Stopped : Outcome::Failed;
        }
        if (got == 0) break;
        const Outcome taken =
            feed.Take(std::string_view(block.data(), static_cast<std::size_t>(got)), reason);
        if (taken != Outcome::Read) return taken;
    }
    return feed.End(reason);
}

Outcome readStream(std::istream& in, ReportFeed& feed, std::string& reason) {
    std::array<char, kBlockBytes> block;
    while (in) {
        // The streams keep no reason of their own: the system's is read from errno, which the sink (writing
        // a file, flushing the output) changes, so it is cleared before each read and taken right after.
        errno = 0;
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.bad()) reason = StreamErrorReason();
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) {
            std::string takeReason;
            const Outcome taken = feed.Take(std::string_view(block.data(), got), takeReason);
            if (taken == Outcome::Stopped) return taken;
            if (taken == Outcome::Failed) {
                reason = takeReason;
                return taken;
            }
        }
    }
    std::string endReason;
    const Outcome ended = feed.End(endReason);
    if (ended == Outcome::Stopped) return ended;
    if (in.bad()) return Outcome::Failed;
    if (ended == Outcome::Failed) reason = endReason;
    return ended;
}

}  // namespace

ReadSummary ReadAndCountReports(const std::vector<std::string>& inputs, std::istream& in,
                                std::string_view prefix, std::ostream& err, const ReportSink& sink,
                                bool strayText) {
    static const std::vector<std::string> kStandardInput = {"-"};
    ReadSummary summary;
    for (const std::string& input : inputs.empty() ? kStandardInput : inputs) {
        std::string reason;
        ReportFeed feed(input, sink, strayText);
        const Outcome outcome = input == "-" ? readStream(in, feed, reason) : readFile(input, feed, reason);
        summary.reports += feed.Reports();
        // A binary message that could not be read is lost data, as an unreadable input is.
        for (const std::string& note : feed.Notes()) {
            err << prefix << (input == "-" ? std::string("standard input") : "'" + input + "'") << ": "
                << note << '\n';
            summary.allRead = false;
        }
        if (outcome == Outcome::Stopped) break;
        if (outcome == Outcome::Failed) {
            summary.allRead = false;
            ReportInputUnreadable(err, prefix, input, reason);
        } else if (feed.Reports() == 0) {
            // A text, a picture or a bulletin of another kind: the user is to know it gave nothing.
            ReportNoReportIn(err, prefix, input);
        }
    }
    return summary;
}

bool ReadReports(const std::vector<std::string>& inputs, std::istream& in, std::string_view prefix,
                 std::ostream& err, const ReportSink& sink, bool strayText) {
    const ReadSummary summary = ReadAndCountReports(inputs, in, prefix, err, sink, strayText);
    // Nothing at all to work on is a failure to the caller, as grep's nothing found is; an input without
    // reports among others that have them is not.
    return summary.allRead && summary.reports > 0;
}

void SetBinaryInputReader(BinaryInputReader reader) { binaryReader() = std::move(reader); }

const BinaryInputReader* CurrentBinaryInputReader() {
    const BinaryInputReader& reader = binaryReader();
    return reader.recognises && reader.translate ? &reader : nullptr;
}

void ReportInputUnreadable(std::ostream& err, std::string_view prefix, std::string_view input,
                           std::string_view reason) {
    err << prefix
        << (input == "-" ? std::string("cannot read standard input")
                         : "cannot read '" + std::string(input) + "'")
        << (reason.empty() ? "" : ": ") << reason << '\n';
}

void ReportNoReportIn(std::ostream& err, std::string_view prefix, std::string_view input) {
    err << prefix << "no report found in "
        << (input == "-" ? std::string("standard input") : "'" + std::string(input) + "'") << '\n';
}

void ReadReportArguments(const std::vector<std::string>& reports, const ReportSink& sink, bool strayText) {
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (!ReadReportArgument(reports[i], "argument " + std::to_string(i + 1), sink, strayText)) return;
    }
}

bool ReadReportArgument(std::string_view report, const std::string& name, const ReportSink& sink,
                        bool strayText) {
    BulletinReader reader(name);
    reader.GiveStrayText(strayText);
    reader.Feed(report);
    reader.Finish();
    BulletinReport read;
    while (reader.Next(read)) {
        if (!sink(read)) return false;
    }
    return true;
}

bool ReadLines(std::istream& in, const LineSink& sink, std::string& reason) {
    std::array<char, kLongestLineBytes + 1> buffer;
    std::string line;
    for (;;) {
        errno = 0;  // the streams keep no reason of their own; the system's is read from here
        in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) break;
        if (in.fail() && !in.eof() && got == kLongestLineBytes) {
            // Longer than the decoder reads: the rest of the line is skipped as it is read.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            if (in.bad()) break;
            line.assign(buffer.data(), got);
        } else if (in.fail()) {
            break;  // the end, with nothing more to read
        } else {
            // The line feed was read and counted unless the input ended first.
            line.assign(buffer.data(), in.eof() ? got : got - 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
        }
        if (!sink(line)) return true;
    }
    if (!in.bad()) return true;
    reason = StreamErrorReason();
    return false;
}
