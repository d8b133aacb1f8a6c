// The decoded path of a request target, which every rule of the gate looks at.
#include "http/proxy_headers.hpp"
#include "http/target_path.hpp"

#include <boost/url/parse.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what, std::string_view target) {
    std::fprintf(stderr, "%s: [%.*s]\n", what, static_cast<int>(target.size()), target.data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto path = vyn::http::decodedPath(target);
    (void)vyn::http::originForm(target);

    // Where the strict origin-form grammar accepts a target, the gate's lenient
    // reading must find the same path, or a rule could look at another path than
    // the one the back-end serves.
    if (const auto strict = boost::urls::parse_origin_form(target)) {
        if (!path || *path != std::string(strict->path()))
            fail("decoded path differs from the strict parse", target);
    }
    // Whatever follows '?' is query and never changes the path.
    if (path && target.starts_with('/') && target.find_first_of("?#") == std::string_view::npos) {
        if (vyn::http::decodedPath(std::string(target) + "?x=/../api") != path)
            fail("a query changed the decoded path", target);
    }
    return 0;
}
