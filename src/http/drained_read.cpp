#include "http/drained_read.hpp"

#include <boost/version.hpp>

// Only Asio's epoll reactor of this Boost is known to keep the flag that the hint
// sets, in per-socket state it shares through no public interface; elsewhere the
// hint is never given, which only costs the system call it would have saved.
#if defined(BOOST_ASIO_HAS_EPOLL) && !defined(BOOST_ASIO_HAS_IO_URING_AS_DEFAULT) &&               \
    BOOST_VERSION == 108100
#define VYN_DRAINED_HINT 1
#include <boost/asio/detail/epoll_reactor.hpp>
#include <boost/asio/detail/scheduler.hpp>
#endif

namespace vyn::http {

#ifdef VYN_DRAINED_HINT
namespace {

using Reactor = asio::detail::epoll_reactor;
using DescriptorState = Reactor::descriptor_state;
using DescriptorMutex = asio::detail::conditionally_enabled_mutex;

// The reactor's private members, named through explicit template instantiations
// (where access is not checked): the one way C++ leaves to reach them without
// copying the reactor's layout.
struct TryAtOnce {
    using type = bool (DescriptorState::*)[Reactor::max_ops];
    friend type member(TryAtOnce);
};
struct Mutex {
    using type = DescriptorMutex DescriptorState::*;
    friend type member(Mutex);
};
struct Queues {
    using type =
        asio::detail::op_queue<asio::detail::reactor_op> (DescriptorState::*)[Reactor::max_ops];
    friend type member(Queues);
};
template <class Tag, typename Tag::type Member> struct Reach {
    friend typename Tag::type member(Tag) { return Member; }
};
template struct Reach<TryAtOnce, &DescriptorState::try_speculative_>;
template struct Reach<Mutex, &DescriptorState::mutex_>;
template struct Reach<Queues, &DescriptorState::op_queue_>;

// basic_socket keeps its implementation for its derived types.
struct SocketInside : tcp::socket {
    using tcp::socket::impl_;
};

DescriptorState* descriptorOf(tcp::socket& socket) {
    return (socket.*(&SocketInside::impl_)).get_implementation().reactor_data_;
}

// The scheduler of the socket's loop, which counts the work queued on it; null
// when that loop is not an io_context.
asio::detail::scheduler* schedulerOf(tcp::socket& socket) {
    const auto* const loop = socket.get_executor().target<asio::io_context::executor_type>();
    return loop ? &asio::use_service<asio::detail::io_context_impl>(loop->context()) : nullptr;
}

// The one operation queued on the socket when that is a read, else null. Called
// with the descriptor's lock held.
asio::detail::reactor_op* loneRead(DescriptorState& state) {
    auto& queues = state.*member(Queues{});
    auto* const read = queues[Reactor::read_op].front();
    const bool alone = read && !asio::detail::op_queue_access::next(read) &&
                       queues[Reactor::write_op].empty() && queues[Reactor::except_op].empty();
    return alone ? read : nullptr;
}

} // namespace

void noteDrained(tcp::socket& socket) {
    DescriptorState* const state = descriptorOf(socket);
    if (!state) return;
    const DescriptorMutex::scoped_lock lock(state->*member(Mutex{}));
    (state->*member(TryAtOnce{}))[Reactor::read_op] = false;
}

bool waitsAlone(tcp::socket& socket) {
    DescriptorState* const state = descriptorOf(socket);
    if (!state) return false;
    const DescriptorMutex::scoped_lock lock(state->*member(Mutex{}));
    return loneRead(*state) != nullptr;
}

bool withdrawLoneRead(tcp::socket& socket) {
    DescriptorState* const state = descriptorOf(socket);
    asio::detail::scheduler* const scheduler = schedulerOf(socket);
    if (!state || !scheduler) return false;
    asio::detail::reactor_op* read = nullptr;
    {
        const DescriptorMutex::scoped_lock lock(state->*member(Mutex{}));
        read = loneRead(*state);
        if (!read) return false;
        (state->*member(Queues{}))[Reactor::read_op].pop();
    }
    read->destroy();
    // The loop counted the read as work when it queued it; this is its end.
    scheduler->work_finished();
    return true;
}

#else
void noteDrained(tcp::socket&) {}

bool withdrawLoneRead(tcp::socket&) {
    return false;
}

bool waitsAlone(tcp::socket&) {
    return false;
}
#endif

} // namespace vyn::http
