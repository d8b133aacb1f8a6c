#pragma once
// The open connections of one server, for a listener that must be able to cut
// connections off after they were accepted (a device whose access was revoked) and
// to bound how many connections one peer address holds.
#include "http/beast.hpp"
#include "http/exchange_stream.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vyn::http {

class OpenConnections;

// One accepted connection. Everything but the registry's bookkeeping happens on
// the connection's own executor, where its coroutine runs.
class ConnectionRecord : public std::enable_shared_from_this<ConnectionRecord> {
  public:
    ConnectionRecord(OpenConnections& owner, asio::any_io_executor executor,
                     asio::ip::address peer);

    // Called by the connection: it serves requests on `socket` from now on.
    void attach(tcp::socket& socket);
    // Between requests. False once the connection has been cut off: it must close.
    bool waitingForRequest();
    // A request's header has been read; its exchange runs until the next wait.
    void serving() { serving_ = true; }
    // The connection has closed; the record leaves the registry.
    void ended();

  private:
    friend class OpenConnections;
    void cutOff(std::chrono::steady_clock::duration grace);
    void closeSocket();

    OpenConnections& owner_;
    asio::any_io_executor executor_;
    asio::ip::address peer_;
    asio::steady_timer grace_;
    const tcp::socket* attached_ = nullptr; // guarded by the owner's mutex
    tcp::socket* socket_ = nullptr;
    std::string label_;
    bool serving_ = false;
    bool cutOff_ = false;
};

class OpenConnections {
  public:
    explicit OpenConnections(std::size_t perPeerLimit);

    // A record for a connection just accepted from `peer`; null when that address
    // already holds the limit, and the connection is then to be closed at once.
    std::shared_ptr<ConnectionRecord> admit(const asio::any_io_executor& executor,
                                            const asio::ip::address& peer);

    // Gives the connection that carries `stream` a label (what granted its requests
    // access). Call from a handler, on the connection's executor. A stream that is not
    // a socket belongs to no connection here.
    void label(const ExchangeStream& stream, std::string label);

    // Cuts off every open connection whose label `which` accepts: one that waits for a
    // request is closed at once; one whose exchange runs is closed when that exchange
    // ends or `grace` has passed, whichever comes first. Returns at once.
    void cutOff(std::function<bool(std::string_view label)> which,
                std::chrono::steady_clock::duration grace);

    // How many connections are open from `peer`.
    std::size_t openFrom(const asio::ip::address& peer) const;

  private:
    friend class ConnectionRecord;
    void remove(ConnectionRecord& record);

    const std::size_t perPeerLimit_;
    mutable std::mutex mutex_; // never held across a suspension or a socket call
    std::list<std::shared_ptr<ConnectionRecord>> records_;
    std::map<asio::ip::address, std::size_t> perPeer_;
};

} // namespace vyn::http
