#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/bulletin_reader.h"

/// Largest input held whole for a binary reader; a larger one is refused.
inline constexpr std::size_t kMaxBinaryInputBytes = std::size_t{256} << 20;

/// A report of a binary input with the position its text cannot carry.
struct BinaryReport {
    std::string text;  ///< the report as the bulletin reader gives it back: "AAXX 21121 15015 ... ="
    std::optional<CarriedPosition> position;
};

/// A reader of inputs that hold binary messages (BUFR) instead of, or among, report text. report/ knows no
/// binary format itself: the command-line tool sets one at start-up (SetBinaryInputReader), and ReadReports
/// then hands every input it recognises to it whole and reads the text it gives back as any other input.
struct BinaryInputReader {
    /// Whether an input whose first bytes (at least 8, as many as the first read gave) are `head` is for this
    /// reader.
    std::function<bool(std::string_view head)> recognises;
    /// The whole input as report text; what it could not read is added to `notes`, one line each without a
    /// line break. `reports` gets the reports of the binary messages in the order of the text, each with its
    /// position: the reports read from the text that match them, one after another, carry it
    /// (BulletinReport::carriedPosition); text around the messages matches none.
    std::function<std::string(std::string_view bytes, std::vector<std::string>& notes,
                              std::vector<BinaryReport>& reports)>
        translate;
};

/// Sets the binary reader of every later ReadReports; an empty one (the default) reads everything as text.
void SetBinaryInputReader(BinaryInputReader reader);

/// The binary reader set, or null.
const BinaryInputReader* CurrentBinaryInputReader();
