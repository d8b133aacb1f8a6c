// macOS has no splice(2): the caller copies the body itself.
#include "http/body_splice.hpp"

namespace vyn::http {

asio::awaitable<SpliceResult> spliceBody(tcp::socket&, tcp::socket&, std::uint64_t) {
    co_return SpliceResult::unsupported;
}

} // namespace vyn::http
