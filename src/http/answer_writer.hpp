#pragma once
// Writing a relayed answer to the client through Beast's serializer: the header
// once, with the first piece of the body when there is one, then the body piece by
// piece as it arrives, chunked when the header says so.
#include "http/beast.hpp"

namespace vyn::http {

using OutgoingAnswer = bhttp::response<bhttp::buffer_body>;

class AnswerWriter {
  public:
    // `answer` holds the header and must outlive the writer; its body is set here.
    AnswerWriter(tcp::socket& socket, OutgoingAnswer& answer)
        : socket_(socket), answer_(answer), serializer_(answer) {}
    tcp::socket& socket() { return socket_; }
    bool headerSent() { return serializer_.is_header_done(); }

    // Writes `bytes` as the next piece of the body; `last` ends the body. With no
    // bytes and more to come, only the header goes out, if it has not already.
    asio::awaitable<boost::system::error_code> write(asio::const_buffer bytes, bool last);

  private:
    tcp::socket& socket_;
    OutgoingAnswer& answer_;
    bhttp::response_serializer<bhttp::buffer_body> serializer_;
};

} // namespace vyn::http
