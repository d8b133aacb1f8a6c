#pragma once
// The event loop that serves the launcher's listeners, on background threads.
#include "http/beast.hpp"

#include <thread>
#include <vector>

namespace vyn::http {

class IoThreads {
  public:
    // One thread is the right count for serving the launcher's listeners. The
    // machine's cores are shared with the back-end and the web view, which do the
    // heavier work of each exchange; on one thread a connection needs no strand and
    // no completion changes threads, which costs less per request than a second
    // thread gains, and a single connection (a large download) is bound by one
    // thread anyway.
    explicit IoThreads(unsigned threads = 1);
    ~IoThreads(); // stops the loop and joins
    asio::io_context& context() { return context_; }

  private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
};

} // namespace vyn::http
