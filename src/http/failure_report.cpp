#include "http/failure_report.hpp"

#include <atomic>
#include <string>

namespace vyn::http {
namespace {

std::atomic<FailureSink> sink{nullptr};

std::string whatOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

} // namespace

void setFailureSink(FailureSink s) {
    sink = s;
}

void reportFailure(std::string_view where, const std::exception_ptr& failure) {
    const FailureSink to = sink;
    if (to == nullptr || !failure) return;
    std::string line(where);
    line += " failed: ";
    line += whatOf(failure);
    to(line);
}

} // namespace vyn::http
