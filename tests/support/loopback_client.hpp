#pragma once
// A small blocking HTTP client for the tests, over loopback only. Every operation
// is bounded by the connection's time limit. Raw bytes can be sent for requests
// that a proper client would never write, and answers can be read piece by piece.
#include "http/beast.hpp"

#include <boost/system/result.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace vyn::test {

using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;
using ResponseParser = bhttp::response_parser<bhttp::string_body>;
using boost::system::error_code;

inline constexpr std::chrono::milliseconds kIoLimit{10000};

// An HTTP/1.1 request for `target` with Host "127.0.0.1:<port>".
Request makeRequest(bhttp::verb method, std::string target, unsigned short port);

class LoopbackConnection {
  public:
    // Connects to 127.0.0.1:port.
    static boost::system::result<LoopbackConnection>
    open(unsigned short port, std::chrono::milliseconds limit = kIoLimit);
    LoopbackConnection(LoopbackConnection&&) noexcept;
    ~LoopbackConnection();

    // Sends the request as it is (call prepare_payload() first for a sized body).
    error_code send(const Request& request);
    // Sends the header, then `body` in chunks of `piece` bytes and the last chunk.
    error_code sendChunked(bhttp::request<bhttp::empty_body> header, std::string_view body,
                           std::size_t piece);
    error_code sendRaw(std::string_view bytes);

    // Reads one whole answer (no body after a HEAD request sent on this connection).
    boost::system::result<Response> receive();
    // Piece by piece: the header first, then whatever part of the body arrives next.
    // The parser should come from makeParser().
    error_code receiveHeader(ResponseParser& parser);
    error_code receiveSome(ResponseParser& parser);
    // Reads until the peer closes: no error when it closed cleanly (end of stream).
    error_code awaitClose();
    // Bytes of the peer that no parser has taken yet, then everything up to the
    // next read: for tunnels after an upgrade.
    boost::system::result<std::string> receiveRawSome();

  private:
    struct State;
    explicit LoopbackConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A parser with no limit on the body's size.
std::unique_ptr<ResponseParser> makeParser();

// One request on a fresh connection; the body is sized for it.
boost::system::result<Response> fetch(unsigned short port, Request request);

// True when nothing accepts connections on 127.0.0.1:port.
bool refusesConnections(unsigned short port);

// A port no one else gets while the object lives: a socket bound to it on every
// address that never listens, so connections to it are refused. It is bound with
// SO_REUSEADDR, which lets the launcher's listeners (which set it too) take the port
// while the system hands it to no other socket, as it would a port released for them.
class ReservedPort {
  public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    unsigned short port() const { return port_; }
    std::string text() const { return std::to_string(port_); }

  private:
    int socket_ = -1;
    unsigned short port_ = 0;
};

} // namespace vyn::test
