#include "http/request_body.hpp"

#include <algorithm>

namespace vyn::http {
namespace {

using boost::system::error_code;

bool waitsForContinue(const Exchange& ex) {
    const auto& header = ex.header();
    return header.version() >= 11 && beast::iequals(header[bhttp::field::expect], "100-continue") &&
           !ex.bodyProgress.continueSent;
}

std::uint64_t lengthLeft(const Exchange& ex) {
    const auto length = ex.parser.content_length();
    return length ? *length - ex.bodyProgress.lengthBytesRead : 0;
}

asio::awaitable<error_code> sendContinue(Exchange& ex) {
    ex.bodyProgress.continueSent = true;
    bhttp::response<bhttp::empty_body> interim{bhttp::status::continue_, 11};
    auto [ec, n] =
        co_await bhttp::async_write(ex.stream, interim, asio::as_tuple(asio::use_awaitable));
    co_return ec;
}

asio::awaitable<boost::system::result<asio::const_buffer>> nextChunkedPiece(Exchange& ex) {
    auto& progress = ex.bodyProgress;
    if (!progress.chunkSinkSet) {
        // The decoded bytes go to a buffer of the exchange instead of a message body,
        // so a chunked body of any length passes through a bounded buffer.
        progress.chunkSink.out = &progress.chunkBytes;
        ex.parser.on_chunk_body(progress.chunkSink);
        progress.chunkSinkSet = true;
    }
    progress.chunkBytes.clear();
    while (progress.chunkBytes.empty() && !ex.parser.is_done()) {
        auto [ec, n] = co_await bhttp::async_read_some(ex.stream, ex.buffer, ex.parser,
                                                       asio::as_tuple(asio::use_awaitable));
        if (ec) co_return ec;
    }
    co_return asio::buffer(progress.chunkBytes);
}

asio::awaitable<boost::system::result<asio::const_buffer>> nextLengthPiece(Exchange& ex,
                                                                           std::size_t max) {
    const auto left = lengthLeft(ex);
    if (ex.buffer.size() == 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, max));
        auto [ec, n] = co_await ex.stream.async_read_some(ex.buffer.prepare(want),
                                                          asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::eof) ec = bhttp::error::partial_message;
        if (ec) co_return ec;
        ex.buffer.commit(n);
    }
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>({left, ex.buffer.size(), static_cast<std::uint64_t>(max)}));
    const asio::const_buffer piece{ex.buffer.cdata().data(), n};
    // Consuming only moves the buffer's read position; the bytes stay in place
    // until the next read into the buffer.
    ex.buffer.consume(n);
    ex.bodyProgress.lengthBytesRead += n;
    co_return piece;
}

} // namespace

bool requestBodyDone(const Exchange& ex) {
    if (ex.bodyRead || ex.parser.is_done()) return true;
    if (ex.parser.chunked()) return false;
    return lengthLeft(ex) == 0;
}

bool connectionReusable(const Exchange& ex) {
    if (!ex.keepAlive || !ex.parser.keep_alive()) return false;
    if (requestBodyDone(ex)) return true;
    // Only a body that has already arrived whole can be passed over: waiting for
    // the rest of a body nobody reads would let a client hold the connection (and a
    // descriptor) for as long as it likes. A chunked body's end is not known
    // without decoding it, and a client waiting for "100 Continue" sends nothing.
    if (waitsForContinue(ex) || ex.parser.chunked()) return false;
    return lengthLeft(ex) <= ex.buffer.size();
}

asio::awaitable<boost::system::result<asio::const_buffer>> nextBodyPiece(Exchange& ex,
                                                                         std::size_t max) {
    if (requestBodyDone(ex)) co_return asio::const_buffer{};
    if (waitsForContinue(ex)) {
        if (auto ec = co_await sendContinue(ex)) co_return ec;
    }
    if (ex.parser.chunked()) co_return co_await nextChunkedPiece(ex);
    co_return co_await nextLengthPiece(ex, max);
}

bool dropBufferedBody(Exchange& ex) {
    if (requestBodyDone(ex)) return true;
    if (!connectionReusable(ex)) return false;
    const auto left = static_cast<std::size_t>(lengthLeft(ex));
    ex.buffer.consume(left);
    ex.bodyProgress.lengthBytesRead += left;
    return true;
}

} // namespace vyn::http
