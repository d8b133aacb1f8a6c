#include "http/loop_threads.hpp"

#include <atomic>

namespace vyn::http {
namespace {

class LoopThreads : public asio::execution_context::service {
  public:
    static inline asio::execution_context::id id;
    explicit LoopThreads(asio::execution_context& loop) : service(loop) {}
    std::atomic<unsigned> threads{0};

  private:
    void shutdown() override {}
};

} // namespace

void recordLoopThreads(asio::execution_context& loop, unsigned threads) {
    asio::use_service<LoopThreads>(loop).threads = threads;
}

bool runsOnOneThread(asio::execution_context& loop) {
    return asio::has_service<LoopThreads>(loop) &&
           asio::use_service<LoopThreads>(loop).threads == 1;
}

} // namespace vyn::http
