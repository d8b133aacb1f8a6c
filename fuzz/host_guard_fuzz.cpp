// The Host guard against DNS rebinding: a value it lets through must be a valid
// authority, without user information, whose host names this computer.
#include "gate/host_guard.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    if (!vyn::hostNamesThisComputer(value)) return 0;
    // A name may end in the root's dot ("localhost.", "127.0.0.1." as browsers read
    // it); Boost.URL takes "127.0.0.1." for an address with a dot left over.
    std::string text(value);
    const auto portColon = text.starts_with('[') ? text.find(':', text.find(']')) : text.find(':');
    const auto hostEnd = portColon == std::string::npos ? text.size() : portColon;
    if (hostEnd > 0 && text[hostEnd - 1] == '.') text.erase(hostEnd - 1, 1);
    const auto authority = boost::urls::parse_authority(text);
    bool ours = authority && !authority->has_userinfo();
    if (ours) {
        std::string host(authority->encoded_host());
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        static constexpr std::array<std::string_view, 3> names{"127.0.0.1", "localhost", "[::1]"};
        ours = std::find(names.begin(), names.end(), host) != names.end();
    }
    if (!ours) {
        std::fprintf(stderr, "Host guard let through [%.*s]\n", static_cast<int>(size),
                     value.data());
        std::abort();
    }
    return 0;
}
