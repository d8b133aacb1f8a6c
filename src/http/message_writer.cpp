#include "http/message_writer.hpp"

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

namespace vyn::http {
namespace {

using boost::system::error_code;

constexpr std::size_t kMostPieces = 8;

// Sends what the socket takes now, never waiting; a socket that takes nothing yet
// is no failure.
std::pair<error_code, std::size_t> sendNow(tcp::socket& socket,
                                           std::span<const asio::const_buffer> buffers) {
    std::array<iovec, kMostPieces> pieces;
    std::size_t count = 0;
    for (const auto& buffer : buffers) {
        if (buffer.size() == 0) continue;
        pieces[count++] = {const_cast<void*>(buffer.data()), buffer.size()};
    }
    if (count == 0) return {};
    msghdr message{};
    message.msg_iov = pieces.data();
    message.msg_iovlen = count;
    for (;;) {
        const auto n = ::sendmsg(socket.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) return {error_code{}, static_cast<std::size_t>(n)};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
        return {error_code(errno, asio::error::get_system_category()), 0};
    }
}

// The unsent end of `buffers` once `sent` bytes of them have gone.
std::size_t unsentPart(std::span<const asio::const_buffer> buffers, std::size_t sent,
                       std::array<asio::const_buffer, kMostPieces>& rest) {
    std::size_t count = 0;
    for (const auto& buffer : buffers) {
        if (sent >= buffer.size()) {
            sent -= buffer.size();
            continue;
        }
        rest[count++] = asio::buffer(buffer + sent);
        sent = 0;
    }
    return count;
}

std::size_t totalSize(std::span<const asio::const_buffer> buffers) {
    std::size_t total = 0;
    for (const auto& buffer : buffers)
        total += buffer.size();
    return total;
}

// Enough for the requests one thread has under way at once, bounded so that a burst
// leaves no lasting memory behind.
constexpr std::size_t kSpareTexts = 64;
constexpr std::size_t kLongestSpareText = 16 * 1024;

// Set once the thread's stock is gone, at the thread's end: a text given back after
// that (by a coroutine destroyed late) is simply freed.
thread_local bool stockGone = false;

struct SpareTexts {
    std::vector<std::string> texts;
    ~SpareTexts() { stockGone = true; }
};

std::vector<std::string>* spareTexts() {
    if (stockGone) return nullptr;
    thread_local SpareTexts spare;
    return &spare.texts;
}

} // namespace

RecycledText::RecycledText() {
    auto* spare = spareTexts();
    if (!spare || spare->empty()) {
        text_.reserve(1024);
        return;
    }
    text_ = std::move(spare->back());
    spare->pop_back();
}

RecycledText::~RecycledText() {
    auto* spare = spareTexts();
    if (!spare || spare->size() >= kSpareTexts || text_.capacity() > kLongestSpareText) return;
    text_.clear();
    spare->push_back(std::move(text_));
}

asio::awaitable<std::pair<error_code, std::size_t>>
writeAll(tcp::socket& socket, std::span<const asio::const_buffer> buffers) {
    const auto [ec, sent] = sendNow(socket, buffers);
    if (ec || sent == totalSize(buffers)) co_return std::pair{ec, sent};
    std::array<asio::const_buffer, kMostPieces> rest;
    const auto count = unsentPart(buffers, sent, rest);
    auto [writeError, n] =
        co_await asio::async_write(socket, std::span<const asio::const_buffer>(rest.data(), count),
                                   asio::as_tuple(asio::use_awaitable));
    co_return std::pair{writeError, sent + n};
}

asio::awaitable<error_code> MessageWriter::write(asio::const_buffer bytes, bool last) {
    std::array<asio::const_buffer, 4> parts;
    std::size_t count = 0;
    if (!headerSent_) parts[count++] = asio::buffer(head_.data(), head_.size());
    // A chunk: its size in hex, the bytes, and the line end; the last chunk is empty.
    std::array<char, 20> sizeLine;
    if (chunked_ && bytes.size() > 0) {
        auto end = std::to_chars(sizeLine.data(), sizeLine.data() + 16, bytes.size(), 16).ptr;
        *end++ = '\r';
        *end++ = '\n';
        parts[count++] =
            asio::buffer(sizeLine.data(), static_cast<std::size_t>(end - sizeLine.data()));
        parts[count++] = bytes;
        parts[count++] = last ? asio::buffer("\r\n0\r\n\r\n", 7) : asio::buffer("\r\n", 2);
    } else if (chunked_ && last) {
        parts[count++] = asio::buffer("0\r\n\r\n", 5);
    } else if (bytes.size() > 0) {
        parts[count++] = bytes;
    }
    if (count == 0) co_return error_code{};
    headerSent_ = true;
    // The usual case, all taken at once, needs no second coroutine.
    const std::span<const asio::const_buffer> message(parts.data(), count);
    const auto [ec, sent] = sendNow(socket_, message);
    bytesWritten_ += sent;
    if (ec || sent == totalSize(message)) co_return ec;
    std::array<asio::const_buffer, kMostPieces> rest;
    const auto restCount = unsentPart(message, sent, rest);
    auto [writeError, n] = co_await asio::async_write(
        socket_, std::span<const asio::const_buffer>(rest.data(), restCount),
        asio::as_tuple(asio::use_awaitable));
    bytesWritten_ += n;
    co_return writeError;
}

} // namespace vyn::http
