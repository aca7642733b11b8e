#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Copies of corpus files; see tests/data/README.md. The tests run in the project root.
inline constexpr char kCubanBulletins[] = "tests/data/WX.00";
inline constexpr char kRomanianBulletin[] =
    "tests/data/A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt";

/// The file's bytes; a file that cannot be opened fails the test and reads as empty.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path.string();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The text's lines without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

/// While it lives, no file this process writes grows past `bytes`: a write beyond fails as on a full disk,
/// and SIGXFSZ is ignored (as the tool's main does) so that it does not end the process. The limit and the
/// signal's handler come back when it goes, also when a failed assertion leaves the test early.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) return;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (m_set) ::setrlimit(RLIMIT_FSIZE, &m_saved);
        if (m_previousHandler != SIG_ERR) std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// Whether the limit is in force.
    bool isSet() const { return m_set; }

  private:
    using SignalHandler = void (*)(int);
    struct rlimit m_saved {};
    SignalHandler m_previousHandler = SIG_ERR;
    bool m_set = false;
};
