#include "http/open_connections.hpp"

#include <algorithm>

namespace vyn::http {

ConnectionRecord::ConnectionRecord(OpenConnections& owner, asio::any_io_executor executor,
                                   asio::ip::address peer)
    : owner_(owner), executor_(std::move(executor)), peer_(std::move(peer)), grace_(executor_) {}

void ConnectionRecord::attach(tcp::socket& socket) {
    socket_ = &socket;
    const std::lock_guard lock(owner_.mutex_);
    attached_ = &socket;
}

bool ConnectionRecord::waitingForRequest() {
    serving_ = false;
    if (cutOff_) grace_.cancel();
    return !cutOff_;
}

void ConnectionRecord::ended() {
    grace_.cancel();
    socket_ = nullptr;
    owner_.remove(*this);
}

void ConnectionRecord::closeSocket() {
    if (socket_ == nullptr) return;
    // Ends whatever the connection waits for (a request, a client write, a tunnel's
    // read) with an error, and the peer sees the connection end now.
    boost::system::error_code ec;
    socket_->shutdown(tcp::socket::shutdown_both, ec);
    socket_->close(ec);
}

void ConnectionRecord::cutOff(std::chrono::steady_clock::duration grace) {
    if (cutOff_) return;
    cutOff_ = true;
    // Accepted but not started yet: it closes before it reads a request.
    if (socket_ == nullptr) return;
    if (!serving_) {
        closeSocket();
        return;
    }
    // A short exchange may still finish; a stream or a tunnel never does, and the
    // timer ends it.
    grace_.expires_after(grace);
    grace_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (!ec) self->closeSocket();
    });
}

OpenConnections::OpenConnections(std::size_t perPeerLimit) : perPeerLimit_(perPeerLimit) {}

std::shared_ptr<ConnectionRecord> OpenConnections::admit(const asio::any_io_executor& executor,
                                                         const asio::ip::address& peer) {
    const std::lock_guard lock(mutex_);
    std::size_t& count = perPeer_[peer];
    if (count >= perPeerLimit_) return nullptr;
    ++count;
    records_.push_back(std::make_shared<ConnectionRecord>(*this, executor, peer));
    return records_.back();
}

void OpenConnections::remove(ConnectionRecord& record) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [&](const auto& r) { return r.get() == &record; });
    if (found == records_.end()) return;
    if (const auto peer = perPeer_.find(record.peer_); peer != perPeer_.end()) {
        if (--peer->second == 0) perPeer_.erase(peer);
    }
    records_.erase(found);
}

void OpenConnections::label(const ExchangeStream& stream, std::string label) {
    if (!stream.hasSocket()) return;
    const tcp::socket* socket = &stream.socket();
    std::shared_ptr<ConnectionRecord> record;
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const auto& r) { return r->attached_ == socket; });
        if (found == records_.end()) return;
        record = *found;
    }
    record->label_ = std::move(label);
}

void OpenConnections::cutOff(std::function<bool(std::string_view label)> which,
                             std::chrono::steady_clock::duration grace) {
    std::list<std::shared_ptr<ConnectionRecord>> open;
    {
        const std::lock_guard lock(mutex_);
        open = records_;
    }
    const auto shared = std::make_shared<decltype(which)>(std::move(which));
    for (auto& record : open) {
        // The label and the socket belong to the connection's executor; a request that
        // labels its connection finishes doing so before this runs there.
        asio::post(record->executor_, [record, shared, grace] {
            if ((*shared)(record->label_)) record->cutOff(grace);
        });
    }
}

std::size_t OpenConnections::openFrom(const asio::ip::address& peer) const {
    const std::lock_guard lock(mutex_);
    const auto found = perPeer_.find(peer);
    return found == perPeer_.end() ? 0 : found->second;
}

} // namespace vyn::http
