#pragma once
// The event loop that serves the launcher's listeners, on background threads.
#include "http/beast.hpp"

#include <thread>
#include <vector>

namespace vyn::http {

class IoThreads {
  public:
    explicit IoThreads(unsigned threads);
    ~IoThreads(); // stops the loop and joins
    asio::io_context& context() { return context_; }

  private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
};

} // namespace vyn::http
