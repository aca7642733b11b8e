#pragma once

#include <span>
#include <string>

#include "bufr/bufr_subset.h"

/// Section 1 of the messages written.
struct BufrHeader {
    int centre = 255;  ///< originating centre (Common Code Table C-11); 255 is none given
    int subCentre = 0;
    bool compressed = true;  ///< several subsets compressed (the usual form); false writes them one by one
};

/// The BUFR Table B master version the messages are written with.
inline constexpr int kBufrMasterTablesVersion = 38;

/// One BUFR edition 4 message of land SYNOP subsets: sequence 307080, after 301150 when every subset has a
/// WIGOS identifier. Several subsets are written compressed unless the header says otherwise. The typical
/// time, data subcategory (main, intermediate or other hours: Common Code Table C-13) and update sequence
/// number come from the first subset. Returns the message, or an empty string with the reason in `error`
/// (ecCodes failed a check or refused a value); a value outside its descriptor's range is written as missing.
std::string EncodeSynopBufr(std::span<const BufrSubset> subsets, const BufrHeader& header,
                            std::string& error);

/// EncodeSynopBufr with every value set in ecCodes key by key, as messages of several subsets always are. A
/// message of one subset is otherwise written from a message of its structure that ecCodes built once (its
/// sections, and where and how each value goes in section 4), which is many times faster; this gives the
/// same bytes and is what that is checked against.
std::string EncodeSynopBufrKeyByKey(std::span<const BufrSubset> subsets, const BufrHeader& header,
                                    std::string& error);
