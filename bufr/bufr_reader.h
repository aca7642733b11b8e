#pragma once

// bufr/: BUFR reports in and out through ecCodes, the only part of Vantrel that includes eccodes.h.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bufr/bufr_subset.h"

/// Largest BUFR message read; section 0 can announce up to 16 MiB, more than any surface report needs.
inline constexpr std::size_t kMaxBufrMessageBytes = std::size_t{4} << 20;

/// Where a BUFR message stands in an input: "BUFR" at `offset`, `length` bytes as its section 0 gives
/// them, "7777" at the end.
struct BufrMessageSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

/// One piece of an input as ScanBufr cuts it: text (GTS framing, headings, report text) or a message.
struct BufrInputPiece {
    bool message = false;
    std::string_view bytes;
};

/// Cuts an input into BUFR messages and what stands between them. A "BUFR" whose length (section 0) runs
/// past the input, is too short or too long, or does not end in "7777" is no message: it is named in
/// `notes` (byte offset and why) and read past, and the search goes on after it.
std::vector<BufrInputPiece> ScanBufr(std::string_view input, std::vector<std::string>& notes);

/// Whether an input beginning with `head` holds BUFR messages: a message (section 0 with edition 2 to 4)
/// starts it, or follows within 512 bytes of text (a GTS bulletin's framing and heading).
bool LooksLikeBufr(std::string_view head);

/// What one message gave.
struct BufrMessageReading {
    bool surface = false;  ///< a message of surface data (data category 0 or 1); others are left alone
    int edition = 0;
    int centre = 0;
    int updateSequence = 0;
    bool compressed = false;
    std::vector<int> descriptors;     ///< the unexpanded descriptors
    std::vector<BufrSubset> subsets;  ///< one per subset, in order
    std::string error;                ///< why the message could not be read; empty when it was
};

/// Reads one BUFR message (edition 3 or 4) with ecCodes. Never aborts on hostile input: ecCodes' failed
/// checks and errors end the reading of this message with `error` set. ecCodes' own messages are silent
/// unless VANTREL_BUFR_DEBUG is set in the environment. A message of one subset, not compressed, of edition 4
/// is read through the layout of its structure (tables, descriptors, replication factors, length) when one
/// is known: ecCodes' expansion of an earlier message of that structure, kept when it read that message as
/// ecCodes did, and many times faster than setting up the structure again.
BufrMessageReading ReadBufrMessage(std::string_view message);

/// ReadBufrMessage through ecCodes' keys always, as every message but those a layout reads is read: what the
/// layouts are checked against.
BufrMessageReading ReadBufrMessageKeyByKey(std::string_view message);
