#include "support/running_launcher.hpp"

#include <gtest/gtest.h>

#include <charconv>

namespace vyn::test {

std::string runningLine(unsigned short port) {
    return "VYN Invoice is running at http://127.0.0.1:" + std::to_string(port);
}

RunningLauncher::RunningLauncher(LaunchOptions options) : options_(std::move(options)) {
    if (options_.userDir.empty()) {
        ownUserDir_.emplace();
        options_.userDir = ownUserDir_->path().string();
    }
    if (!options_.port) options_.port = std::to_string(freePort());
    options_.env.emplace_back("VYN_STANDIN_TEST", "1");
    auto started = LauncherProcess::start(options_);
    if (!started) return;
    process_.emplace(std::move(*started));
    std::from_chars(options_.port->data(), options_.port->data() + options_.port->size(), port_);
    const auto line = process_->readStdoutLine(kStartLimit);
    if (!line) {
        ADD_FAILURE() << "the launcher did not say it runs; its errors:\n"
                      << process_->stderrText();
        return;
    }
    if (*line != runningLine(port_)) {
        ADD_FAILURE() << "unexpected first line: " << *line;
        return;
    }
    ok_ = true;
}

std::optional<BackendInfo> RunningLauncher::backendInfo() {
    const auto answer = fetch(port_, makeRequest(bhttp::verb::get, "/backend-info", port_));
    if (!answer || answer->result() != bhttp::status::ok) return std::nullopt;
    return parseBackendInfo(answer->body());
}

} // namespace vyn::test
