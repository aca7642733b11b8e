#pragma once

// decode/: reading SYNOP text into values: the trusting reading of the station model, the bulletin reader
// and the full reading with its diagnosis. Plain C++20, standard library only; no Qt, no file or screen I/O.

#include <cstdint>

#include "decode/synop_record.h"

/// Longest report text the decoder reads; the rest of a longer text is ignored.
inline constexpr int kMaxReportLength = 1023;

/// Reads one group from `text` starting at `position`, into `group` (at least maxLength + 1 characters).
///
/// A group ends at the delimiter or the terminator, which are consumed, or after maxLength characters,
/// where a following delimiter is left unread. A read that starts on or past the terminator yields an empty
/// group and moves the position one further, so repeated reads at the end never touch memory past it.
void ReadGroup(char* group, const char* text, char delimiter, std::int32_t& position, std::int32_t maxLength);

/// Fills `record` in place from the zero-terminated 8-bit report `text` (header groups by position, then the
/// numbered groups of section 1 up to the group "333" or the end of the text). Never fails; fields of groups
/// the report lacks keep their values. Only the first 1023 characters of a longer text are read.
void DecodeSynop(const char* text, TSynopRecord& record);
