#pragma once

// The bulletins of tests/data/ as benchmark input. The benchmarks run from the project folder; elsewhere the
// files are not at hand and a benchmark skips with an error rather than measure an empty input.
#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

/// The Cuban bulletins and the Romanian one: 91 reports together, two of them NIL.
struct BenchBulletins {
    static constexpr int kReports = 91;
    std::string cuban;
    std::string romanian;
};

/// The file's bytes; empty when it cannot be read.
inline std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// Both bulletin files, or nothing when either cannot be read.
inline std::optional<BenchBulletins> readBenchBulletins() {
    BenchBulletins bulletins{readFile("tests/data/WX.00"),
                             readFile("tests/data/A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt")};
    if (bulletins.cuban.empty() || bulletins.romanian.empty()) return std::nullopt;
    return bulletins;
}

/// `round` written `rounds` times, one after the other.
inline std::string repeated(const std::string& round, std::size_t rounds) {
    std::string text;
    text.reserve(round.size() * rounds);
    for (std::size_t i = 0; i < rounds; ++i) text += round;
    return text;
}
