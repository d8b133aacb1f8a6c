// The phone-access settings file (retea.json) and the /__lan change body. A token
// taken from the file always has the launcher's own shape, since it ends up in a
// cookie header and in links; settings written and read back are the same.
#include "lan/lan_config.hpp"
#include "lan/lan_control.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vyn::LanConfig config{.enabled = false, .token = "0123456789abcdef0123456789abcdef"};
    vyn::decodeLanConfig(text, config);
    if (!vyn::looksLikeToken(config.token)) fail("a token of another shape was taken");

    vyn::LanConfig again{.enabled = !config.enabled, .token = ""};
    vyn::decodeLanConfig(vyn::encodeLanConfig(config), again);
    if (again.enabled != config.enabled || again.token != config.token)
        fail("settings read back differ from those written");

    (void)vyn::decodeControlRequest(text);
    return 0;
}
