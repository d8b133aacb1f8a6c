#pragma once
// Where phone access does its work: the LAN listener's own event loop, and the
// blocking steps (listing interfaces, running scutil, writing retea.json) on the
// shared pool for blocking work, so that they never stall a thread that serves
// connections.
#include "http/blocking_work.hpp"
#include "http/io_threads.hpp"

namespace vyn {

// One thread serves every connection of the LAN listener: phones make little
// traffic, and the machine's cores are left to the public listener and the back-end.
http::IoThreads& lanIoThreads();

// The blocking steps run one at a time and in the order they came, so that two
// changes of phone access are applied in that order.
asio::strand<asio::thread_pool::executor_type> lanBlockingWork();

} // namespace vyn
