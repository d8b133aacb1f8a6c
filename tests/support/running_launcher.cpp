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
    // Port 0: the launcher binds a port the system picks and prints it, so no port is
    // ever handed over between being found free and being bound.
    if (!options_.port) options_.port = "0";
    options_.env.emplace_back("VYN_STANDIN_TEST", "1");
    auto started = LauncherProcess::start(options_);
    if (!started) return;
    process_.emplace(std::move(*started));
    const auto line = process_->readStdoutLine(kStartLimit);
    if (!line) {
        ADD_FAILURE() << "the launcher did not say it runs; its errors:\n"
                      << process_->stderrText();
        return;
    }
    const std::string_view prefix = "VYN Invoice is running at http://127.0.0.1:";
    if (line->starts_with(prefix)) {
        const char* digits = line->data() + prefix.size();
        std::from_chars(digits, line->data() + line->size(), port_);
    }
    if (port_ == 0 || *line != runningLine(port_) ||
        (*options_.port != "0" && *options_.port != std::to_string(port_))) {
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
