#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

/// The 13 Romanian bulletins of 17-18 Jan 2023 (tests/data/README.md); the tests run in the project root.
inline constexpr char kRomanianFolder[] = "tests/data/romania_2023";

/// A folder of the test's own, removed with everything in it when the test ends: tests run in parallel.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
        EXPECT_FALSE(m_path.empty()) << "cannot make a temporary folder";
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

/// The files of a folder, by name.
inline std::vector<std::string> sortedFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    EXPECT_TRUE(out.good()) << "cannot write " << path;
}

/// One synthetic bulletin of `reports` land stations from `firstStation` at day 17, hour `hour`, with a WMO
/// file name whose receipt stamp dates it (Jan 2023). Values vary with station and hour, so texts differ.
inline std::string syntheticBulletin(int firstStation, int reports, int hour) {
    std::string text = "SMXX01 TEST 17" + std::string(hour < 10 ? "0" : "") + std::to_string(hour) +
                       "00\r\r\nAAXX 17" + (hour < 10 ? "0" : "") + std::to_string(hour) + "1\r\r\n";
    for (int i = 0; i < reports; ++i) {
        const int station = firstStation + i;
        char report[160];
        std::snprintf(report, sizeof report,
                      "%05d 41/// 7%02d05 10%03d 20%03d 3%04d 4%04d 52010 60001 7%02d22 8%d5//=\r\r\n",
                      station, (station + hour) % 36 + 1, (station * 7 + hour) % 300, (station * 3) % 200,
                      9800 + station % 200, (9950 + (station + hour) % 100) % 10000, (station % 10) * 10,
                      station % 9);
        text += report;
    }
    return text;
}

/// A WMO file name for that bulletin, received at 2023-01-17 `hour`:05 with a serial of its own.
inline std::string syntheticFileName(int serial, int hour) {
    char name[96];
    std::snprintf(name, sizeof name, "A_SMXX01TEST17%02d00_C_TEST_20230117%02d05%02d_%08d.txt", hour, hour,
                  serial % 60, serial);
    return name;
}
