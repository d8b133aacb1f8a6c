// The integer scan behind VYN_PORT and other numbers read from text.
#include "core/integer_scan.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: [%.*s]\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool plainDecimal(std::string_view text) {
    return !text.empty() && text.size() <= 18 && text[0] >= '1' && text[0] <= '9' &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = vyn::scanInteger(text);
    (void)vyn::publicPortFrom(text.c_str());

    if (vyn::scanInteger(" \t\n" + text) != value) fail("leading white space changed it", text);
    // '!' is no digit of any base and no underscore: the number ends before it.
    if (vyn::scanInteger(text + "!") != value) fail("text after the number changed it", text);
    if (plainDecimal(text)) {
        std::int64_t expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        if (value != expected) fail("a plain decimal read wrongly", text);
        if (vyn::scanInteger("-" + text) != -expected)
            fail("a negative decimal read wrongly", text);
    }
    return 0;
}
