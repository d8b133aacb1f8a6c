#include "http/message_writer.hpp"

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <span>
#include <string>
#include <tuple>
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

bool MessageWriter::writeNow(asio::const_buffer bytes, bool last, error_code& ec) {
    ec = {};
    partCount_ = 0;
    partsSent_ = 0;
    if (!headerSent_) parts_[partCount_++] = asio::buffer(head_.data(), head_.size());
    // A chunk: its size in hex, the bytes, and the line end; the last chunk is empty.
    if (chunked_ && bytes.size() > 0) {
        auto end = std::to_chars(sizeLine_.data(), sizeLine_.data() + 16, bytes.size(), 16).ptr;
        *end++ = '\r';
        *end++ = '\n';
        parts_[partCount_++] =
            asio::buffer(sizeLine_.data(), static_cast<std::size_t>(end - sizeLine_.data()));
        parts_[partCount_++] = bytes;
        parts_[partCount_++] = last ? asio::buffer("\r\n0\r\n\r\n", 7) : asio::buffer("\r\n", 2);
    } else if (chunked_ && last) {
        parts_[partCount_++] = asio::buffer("0\r\n\r\n", 5);
    } else if (bytes.size() > 0) {
        parts_[partCount_++] = bytes;
    }
    if (partCount_ == 0) return true;
    headerSent_ = true;
    const std::span<const asio::const_buffer> message(parts_.data(), partCount_);
    std::size_t sent = 0;
    std::tie(ec, sent) = sendNow(socket_, message);
    bytesWritten_ += sent;
    partsSent_ = sent;
    return ec || sent == totalSize(message);
}

asio::awaitable<error_code> MessageWriter::finish() {
    std::array<asio::const_buffer, kMostPieces> rest;
    const auto count = unsentPart(std::span<const asio::const_buffer>(parts_.data(), partCount_),
                                  partsSent_, rest);
    auto [ec, n] =
        co_await asio::async_write(socket_, std::span<const asio::const_buffer>(rest.data(), count),
                                   asio::as_tuple(asio::use_awaitable));
    bytesWritten_ += n;
    co_return ec;
}

asio::awaitable<error_code> MessageWriter::write(asio::const_buffer bytes, bool last) {
    error_code ec;
    if (writeNow(bytes, last, ec)) co_return ec;
    co_return co_await finish();
}

} // namespace vyn::http
