#include "base/hex.hpp"

#include <boost/algorithm/hex.hpp>

#include <iterator>

namespace vyn::base {

std::string lowerHex(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    boost::algorithm::hex_lower(bytes.begin(), bytes.end(), std::back_inserter(out));
    return out;
}

bool fromLowerHex(std::string_view hex, std::span<unsigned char> out) {
    // Checked first, so unhex meets nothing it would throw for; upper case is refused,
    // as the text is always made by lowerHex.
    if (hex.size() != out.size() * 2 ||
        hex.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    boost::algorithm::unhex(hex.begin(), hex.end(), out.begin());
    return true;
}

} // namespace vyn::base
