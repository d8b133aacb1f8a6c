#pragma once
// Writing a message whose header text the proxy composed itself: the header once,
// then the body piece by piece, as it stands or in chunks. Every write is first
// tried at once, without waiting; only what the socket cannot take yet is left to an
// asynchronous write, so a small message costs one system call and no trip through
// the event loop.
#include "http/beast.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

  private:
    tcp::socket& socket_;
    std::string_view head_;
    bool chunked_;
    bool headerSent_ = false;
    std::size_t bytesWritten_ = 0;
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

// Writes `buffers` in full: at once as far as the socket takes them, the rest
// asynchronously. Returns the bytes written.
asio::awaitable<std::pair<boost::system::error_code, std::size_t>>
writeAll(tcp::socket& socket, std::span<const asio::const_buffer> buffers);

} // namespace vyn::http
