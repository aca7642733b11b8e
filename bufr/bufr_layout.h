#pragma once

// ecCodes' layout of a message of one subset, shared by the reading and the writing: bufr/ alone includes
// eccodes.h.

#include <eccodes.h>

#include <string>
#include <vector>

/// One element of a message of one subset, not compressed, in section 4's order.
struct BufrLayoutElement {
    std::string key;      ///< ecCodes' key, e.g. "#2#cloudType"
    long descriptor = 0;  ///< FXXYYY as a number
    int width = 0;        ///< bits
    int scale = 0;
    long reference = 0;
    bool text = false;  ///< CCITT IA5, width / 8 characters
};

/// The elements of the one subset of `handle` (a message unpacked with its keys' attributes), in section 4's
/// order. False when the message holds what a layout cannot say: an operator among its expanded descriptors,
/// an element without a width, a text of odd width or one longer than 64 characters, a number of more than
/// 32 bits, or more than 4096 elements.
bool ReadBufrLayout(codes_handle* handle, std::vector<BufrLayoutElement>& elements);
