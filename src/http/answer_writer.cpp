#include "http/answer_writer.hpp"

namespace vyn::http {

asio::awaitable<boost::system::error_code> AnswerWriter::write(asio::const_buffer bytes,
                                                               bool last) {
    if (bytes.size() == 0 && !last) {
        if (headerSent()) co_return boost::system::error_code{};
        auto [ec, n] = co_await bhttp::async_write_header(socket_, serializer_,
                                                          asio::as_tuple(asio::use_awaitable));
        co_return ec;
    }
    auto& body = answer_.body();
    body.data = bytes.size() == 0 ? nullptr : const_cast<void*>(bytes.data());
    body.size = bytes.size();
    body.more = !last;
    auto [ec, n] =
        co_await bhttp::async_write(socket_, serializer_, asio::as_tuple(asio::use_awaitable));
    // The serializer asks for the next piece once it has sent this one.
    if (ec == bhttp::error::need_buffer) ec = {};
    co_return ec;
}

} // namespace vyn::http
