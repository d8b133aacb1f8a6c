// The pairing cookie values of a request: up to four Cookie fields, one per line
// of the input. Every value found must be text of a field, and a value never spans
// two cookies.
#include "lan/pairing_cookie.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    vyn::bhttp::request_header<> header;
    std::vector<std::string> fields;
    while (fields.size() < 4) {
        const auto end = input.find('\n');
        std::string value(input.substr(0, end));
        // What a parser hands on never holds these.
        std::erase_if(value, [](char c) { return c == '\r' || c == '\0'; });
        fields.push_back(value);
        header.insert(vyn::bhttp::field::cookie, value);
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    std::size_t named = 0;
    for (const auto& f : fields) {
        for (auto at = f.find("vyn_pair="); at != std::string::npos;
             at = f.find("vyn_pair=", at + 1))
            ++named;
    }
    const auto values = vyn::cookieValues(header, vyn::kPairingCookieName);
    bool ok = values.size() <= named;
    for (const auto& v : values) {
        ok = ok && v.find(';') == std::string::npos &&
             std::any_of(fields.begin(), fields.end(),
                         [&](const std::string& f) { return f.find(v) != std::string::npos; });
    }
    if (!ok) {
        std::fprintf(stderr, "cookie values not taken from the fields\n");
        std::abort();
    }
    return 0;
}
