#include "http/request_header_read.hpp"

#include <string_view>

namespace vyn::http {
namespace {

using boost::system::error_code;

// Room asked for by each read of a request header.
constexpr std::size_t kHeaderRead = 16 * 1024;

// Whether the header bytes not yet parsed end in a line feed without its carriage
// return. They begin where a line begins (the parser takes whole lines), so a lone
// line feed is one too. Only the end is looked at, a constant cost however the
// header comes: every read is preceded by a look, so any earlier line feed was
// looked at when it was the end; one that more bytes followed is the parser's to
// judge, at the latest when the header's end comes.
bool endsInBareLineFeed(const beast::flat_buffer& buffer) {
    const std::string_view bytes(static_cast<const char*>(buffer.data().data()), buffer.size());
    return bytes.ends_with('\n') && (bytes.size() == 1 || bytes[bytes.size() - 2] != '\r');
}

} // namespace

asio::awaitable<error_code> readRequestHeader(tcp::socket& socket, beast::flat_buffer& buffer,
                                              RequestParser& parser) {
    for (;;) {
        if (buffer.size() > 0) {
            error_code ec;
            buffer.consume(parser.put(buffer.data(), ec));
            if (ec && ec != bhttp::error::need_more) co_return ec;
            if (parser.is_header_done()) co_return error_code{};
            if (endsInBareLineFeed(buffer)) co_return bhttp::error::bad_line_ending;
        }
        auto [readError, n] =
            co_await socket.async_read_some(buffer.prepare(beast::read_size(buffer, kHeaderRead)),
                                            asio::as_tuple(asio::use_awaitable));
        if (readError == asio::error::eof)
            co_return parser.got_some() ? bhttp::error::partial_message
                                        : bhttp::error::end_of_stream;
        if (readError) co_return readError;
        buffer.commit(n);
    }
}

} // namespace vyn::http
