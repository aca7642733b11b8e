#pragma once

#include <gtest/gtest.h>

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
