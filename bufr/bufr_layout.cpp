#include "bufr/bufr_layout.h"

#include <cstring>

namespace {

constexpr std::size_t kMostElements = 4096;
constexpr long kLongestTextBits = 64 * 8;
constexpr long kWidestNumberBits = 32;

}  // namespace

bool ReadBufrLayout(codes_handle* handle, std::vector<BufrLayoutElement>& elements) {
    elements.clear();
    // Operators (F = 2) change widths, references or add bits of their own: no such message is laid out. (Of
    // the expanded lists, only the descriptors themselves are read: ecCodes 2.28 keeps tens of megabytes a
    // call for its lists of widths, scales, references, types and names.)
    std::size_t count = 0;
    if (codes_get_size(handle, "expandedDescriptors", &count) != CODES_SUCCESS || count == 0 ||
        count > kMostElements) {
        return false;
    }
    std::vector<long> descriptors(count);
    if (codes_get_long_array(handle, "expandedDescriptors", descriptors.data(), &count) != CODES_SUCCESS)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (descriptors[i] / 100000 == 2) return false;
    }
    codes_bufr_keys_iterator* it = codes_bufr_keys_iterator_new(handle, 0);
    if (it == nullptr) return false;
    bool usable = true;
    std::string attribute;
    while (usable && codes_bufr_keys_iterator_next(it)) {
        const char* name = codes_bufr_keys_iterator_get_name(it);
        if (name == nullptr || name[0] != '#' || std::strstr(name, "->") != nullptr) continue;
        BufrLayoutElement e;
        e.key = name;
        const auto attributeOf = [&](const char* which, long& value) {
            attribute = e.key + "->" + which;
            return codes_get_long(handle, attribute.c_str(), &value) == CODES_SUCCESS;
        };
        long width = 0;
        long scale = 0;
        char units[32] = {};
        std::size_t unitsLength = sizeof units;
        usable = attributeOf("code", e.descriptor) && attributeOf("width", width) &&
                 attributeOf("scale", scale) && attributeOf("reference", e.reference);
        attribute = e.key + "->units";
        usable = usable && codes_get_string(handle, attribute.c_str(), units, &unitsLength) == CODES_SUCCESS;
        e.text = std::strncmp(units, "CCITT IA5", sizeof units) == 0;
        e.width = static_cast<int>(width);
        e.scale = static_cast<int>(scale);
        if (width <= 0 || (e.text ? width % 8 != 0 || width > kLongestTextBits : width > kWidestNumberBits) ||
            elements.size() >= kMostElements) {
            usable = false;
        }
        if (usable) elements.push_back(std::move(e));
    }
    codes_bufr_keys_iterator_delete(it);
    if (!usable) elements.clear();
    return usable && !elements.empty();
}
