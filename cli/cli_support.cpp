#include "cli/cli_support.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "cli/cli_commands.h"
#include "report/stream_error.h"

int WriteAllOf(std::ostream& out, std::ostream& err, std::string_view prefix, std::string_view text) {
    errno = 0;  // the streams keep no reason of their own; the system's is read from here
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (out) return kExitOk;
    return ReportOutputUnwritable(err, prefix, StreamErrorReason());
}

namespace {

void reportWithReason(std::ostream& err, std::string_view prefix, std::string_view failure,
                      std::string_view reason) {
    err << prefix << failure << (reason.empty() ? "" : ": ") << reason << '\n';
}

}  // namespace

int ReportOutputUnwritable(std::ostream& err, std::string_view prefix, std::string_view reason) {
    reportWithReason(err, prefix, "cannot write the output", reason);
    return kExitFailure;
}

void ReportFileUnwritable(std::ostream& err, std::string_view prefix, std::string_view path,
                          std::string_view reason) {
    err << prefix << "cannot write '" << path << "': " << reason << '\n';
}

int ReportUsageError(std::ostream& err, std::string_view prefix, std::string_view message,
                     std::string_view usage) {
    err << prefix << message << '\n' << usage;
    return kExitUsage;
}

bool RefusedAsUnquotedReport(const std::vector<std::string>& reports, std::ostream& err,
                             std::string_view prefix, std::string_view usage) {
    if (reports.size() < 2) return false;
    const std::string& first = reports.front();
    if (first != "AAXX" && first != "BBXX" && first != "OOXX") return false;
    ReportUsageError(err, prefix, "each REPORT is one argument; quote the report as one argument", usage);
    return true;
}

std::optional<std::pair<int, int>> ParsePixelSize(std::string_view text) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) return std::nullopt;
    int width = 0;
    int height = 0;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + cross, width);
    const auto second = std::from_chars(text.data() + cross + 1, end, height);
    if (first.ec != std::errc() || first.ptr != text.data() + cross || second.ec != std::errc() ||
        second.ptr != end || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

std::optional<std::string> InstalledDataDirectoryUnlessHere() {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory("res", error)) return std::nullopt;
    std::vector<fs::path> candidates;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back(executable.parent_path().parent_path() / "share" / "vantrel");
    candidates.emplace_back(VANTREL_INSTALLED_DATA_DIR);
    for (const fs::path& candidate : candidates) {
        if (fs::is_directory(candidate / "res", error)) return candidate.string();
    }
    return std::nullopt;
}

std::filesystem::path DataRoot(const std::optional<std::string>& directory) {
    if (directory) return *directory;
    const std::optional<std::string> installed = InstalledDataDirectoryUnlessHere();
    return installed ? std::filesystem::path(*installed) : std::filesystem::path();
}
