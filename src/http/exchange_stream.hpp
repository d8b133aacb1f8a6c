#pragma once
// The client's side of an exchange: the connection's own socket or, where there is
// no socket (the unit tests' in-memory pipes), any byte stream behind a small
// interface. Reads and writes on a socket go straight to it: no allocation and no
// indirect call on the way. Only the other kind pays for erasing the handler's type.
#include "http/beast.hpp"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/assert.hpp>

#include <cstddef>
#include <utility>

namespace vyn::http {

// A byte stream that is not a socket. Each call completes `done` once, as a
// socket's read_some and write_some would, on the stream's executor.
class ByteStream {
  public:
    using Completion = asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;

    virtual ~ByteStream() = default;
    virtual asio::any_io_executor executor() = 0;
    virtual void readSome(asio::mutable_buffer into, Completion done) = 0;
    virtual void writeSome(asio::const_buffer from, Completion done) = 0;
};

// An asynchronous read and write stream, usable wherever Beast takes a stream.
class ExchangeStream {
  public:
    using executor_type = tcp::socket::executor_type;

    explicit ExchangeStream(tcp::socket& socket) : socket_(&socket) {}
    explicit ExchangeStream(ByteStream& other) : other_(&other) {}

    executor_type get_executor() {
        return socket_ != nullptr ? socket_->get_executor() : other_->executor();
    }

    bool hasSocket() const { return socket_ != nullptr; }
    // For what only a socket can do: moving bodies inside the kernel, noticing a
    // client that went away, tunnelling. Only when hasSocket().
    tcp::socket& socket() const {
        BOOST_ASSERT(socket_ != nullptr);
        return *socket_;
    }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            ReadSome{this}, token, buffers);
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            WriteSome{this}, token, buffers);
    }

  private:
    // A stream may transfer fewer bytes than asked, so the other kind is given only
    // the first buffer with room in it.
    template <class Buffer, class Buffers> static Buffer firstBuffer(const Buffers& buffers) {
        const auto end = asio::buffer_sequence_end(buffers);
        for (auto it = asio::buffer_sequence_begin(buffers); it != end; ++it) {
            const Buffer buffer(*it);
            if (buffer.size() != 0) return buffer;
        }
        return Buffer{};
    }

    struct ReadSome {
        ExchangeStream* self;
        template <class Handler, class Buffers>
        void operator()(Handler&& handler, const Buffers& buffers) const {
            if (self->socket_ != nullptr)
                self->socket_->async_read_some(buffers, std::forward<Handler>(handler));
            else
                self->other_->readSome(firstBuffer<asio::mutable_buffer>(buffers),
                                       std::forward<Handler>(handler));
        }
    };

    struct WriteSome {
        ExchangeStream* self;
        template <class Handler, class Buffers>
        void operator()(Handler&& handler, const Buffers& buffers) const {
            if (self->socket_ != nullptr)
                self->socket_->async_write_some(buffers, std::forward<Handler>(handler));
            else
                self->other_->writeSome(firstBuffer<asio::const_buffer>(buffers),
                                        std::forward<Handler>(handler));
        }
    };

    tcp::socket* socket_ = nullptr;
    ByteStream* other_ = nullptr;
};

} // namespace vyn::http
