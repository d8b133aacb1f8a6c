#pragma once
// Reads that spare the event loop a system call that finds nothing.
//
// Asio starts every read with an attempt at once and waits for the socket only
// after that attempt has failed; on a keep-alive connection, whose peer has
// usually not spoken yet, that is a system call for nothing per read. A read that
// returned less than it had room for took everything the kernel held, and any
// byte that arrives later wakes the event loop (its notifications are
// edge-triggered), so the next read of that socket can go straight to waiting,
// and so can a peek queued after it. The hint is only given when the read
// completed right from the loop's notification, before the loop could take in
// another one for the socket, which it would then have lost.
//
// One thing such a read cannot tell: a close that came in with its bytes wakes
// the loop no more, so the next read hears of it only with the peer's next bytes,
// or when a time limit ends it. So the hint suits reads that a time limit bounds
// and whose peer's close right after its bytes changes nothing: a client's
// request header, but never an answer whose end is the back-end's close.
#include "http/beast.hpp"

#include <cstddef>
#include <utility>

namespace vyn::http {

// Tells the socket's event loop that a read just took all there was, or a check
// just found nothing to read.
void noteDrained(tcp::socket& socket);
// Whether the read just started on the socket waits in its queue with no other
// operation on the socket: it then completes right from the loop's notification.
bool waitsAlone(tcp::socket& socket);
// Takes back the read waiting on the socket, when it is the only operation there,
// without completing it: its handler is destroyed, never called. Cancelling would
// queue the handler to run, and a queued handler sends the loop through one more
// look at its sockets before it can sleep. False (nothing taken) when there is no
// such read, or where the loop keeps no such queue that can be reached.
bool withdrawLoneRead(tcp::socket& socket);

// A socket's reads, with the hint after each one that drained it. Its socket's
// loop must run on one thread, and no other operation may be started on the
// socket while one of these reads is under way; one reader per socket.
class DrainingReader {
  public:
    using executor_type = tcp::socket::executor_type;
    explicit DrainingReader(tcp::socket& socket) : socket_(socket) {}
    DrainingReader(const DrainingReader&) = delete;
    DrainingReader& operator=(const DrainingReader&) = delete;
    executor_type get_executor() { return socket_.get_executor(); }

    template <class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, const Buffers& buffers) {
                const auto asked = asio::buffer_size(buffers);
                socket_.async_read_some(
                    buffers, HintAfterRead<decltype(handler)>{this, asked, std::move(handler)});
                // A read that succeeded at once has left the queue and completes
                // later, when the loop may have heard from the socket again.
                waitsAlone_ = waitsAlone(socket_);
            },
            token, buffers);
    }

    // The caller's handler with the hint in front. It passes on whatever the
    // handler is associated with (executor, allocator, cancellation), so the
    // read runs as the caller's own would, with no executor copied to rebind it.
    template <class Handler> struct HintAfterRead {
        DrainingReader* reader;
        std::size_t asked;
        Handler handler;

        void operator()(boost::system::error_code ec, std::size_t n) {
            if (!ec && n < asked && reader->waitsAlone_) noteDrained(reader->socket_);
            std::move(handler)(ec, n);
        }
    };

  private:
    tcp::socket& socket_;
    bool waitsAlone_ = false;
};

} // namespace vyn::http

template <template <typename, typename> class Associator, class Handler, class DefaultCandidate>
struct boost::asio::associator<Associator, vyn::http::DrainingReader::HintAfterRead<Handler>,
                               DefaultCandidate> {
    using Inner = Associator<Handler, DefaultCandidate>;
    using type = typename Inner::type;

    static type get(const vyn::http::DrainingReader::HintAfterRead<Handler>& h) noexcept {
        return Inner::get(h.handler);
    }
    static auto get(const vyn::http::DrainingReader::HintAfterRead<Handler>& h,
                    const DefaultCandidate& c) noexcept -> decltype(Inner::get(h.handler, c)) {
        return Inner::get(h.handler, c);
    }
};
