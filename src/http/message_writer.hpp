#pragma once
// Writing a message whose header text the proxy composed itself: the header once,
// then the body piece by piece, as it stands or in chunks. Every write is first
// tried at once, without waiting; only what the socket cannot take yet is left to an
// asynchronous write, so a small message costs one system call and no trip through
// the event loop.
#include "http/beast.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vyn::http {

class MessageWriter {
  public:
    // `head` (the start line and fields, ending in the blank line) must stay valid
    // and unchanged while the writer is used.
    MessageWriter(tcp::socket& socket, std::string_view head, bool chunked)
        : socket_(socket), head_(head), chunked_(chunked) {}

    tcp::socket& socket() { return socket_; }
    bool headerSent() const { return headerSent_; }
    std::size_t bytesWritten() const { return bytesWritten_; }

    // Writes the header if it has not gone out, then `bytes` as the next piece of the
    // body; `last` ends the body (a chunked body gets its last chunk). With no bytes
    // and more to come, only the header goes out, if it has not already.
    asio::awaitable<boost::system::error_code> write(asio::const_buffer bytes, bool last);

    // The same in two steps, so that the usual case needs no coroutine of its own:
    // writeNow sends what the socket takes at once and returns true when that was
    // all (or the write failed, in `ec`); otherwise finish() writes the rest.
    bool writeNow(asio::const_buffer bytes, bool last, boost::system::error_code& ec);
    asio::awaitable<boost::system::error_code> finish();

  private:
    tcp::socket& socket_;
    std::string_view head_;
    bool chunked_;
    bool headerSent_ = false;
    std::size_t bytesWritten_ = 0;
    // The message of the last writeNow, for finish().
    std::array<asio::const_buffer, 4> parts_;
    std::size_t partCount_ = 0;
    std::size_t partsSent_ = 0;
    std::array<char, 20> sizeLine_;
};

// A text buffer taken from a stock kept per thread and given back when it goes, so
// that composing a header costs no allocation once the thread has served a few.
// It may be given back on another thread than the one it came from.
class RecycledText {
  public:
    RecycledText();
    ~RecycledText();
    RecycledText(const RecycledText&) = delete;
    RecycledText& operator=(const RecycledText&) = delete;
    std::string& operator*() { return text_; }
    std::string* operator->() { return &text_; }

  private:
    std::string text_;
};

} // namespace vyn::http
