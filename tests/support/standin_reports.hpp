#pragma once
// The stand-in back-end's reports of what reached it (/echo, /sink) and of how it
// was started (/backend-info), read from their JSON.
#include <boost/system/result.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vyn::test {

struct EchoReport {
    std::string method;
    std::string target;                                       // as it stood in the request line
    std::vector<std::pair<std::string, std::string>> headers; // in order, repeats kept
    std::uint64_t bodyLength = 0;
    std::string bodySha256;

    // The values of every header of that name, its letter case ignored.
    std::vector<std::string> values(std::string_view name) const;
};

struct SinkReport {
    std::uint64_t length = 0;
    std::string sha256;
};

struct BackendInfo {
    int pid = 0;
    int ppid = 0;
    std::vector<std::string> argv;
    std::string cwd;
    std::map<std::string, std::string> env;
    std::optional<std::vector<std::string>> environRaw;

    // An environment entry's value; empty when it is absent.
    std::string envValue(const std::string& name) const;
    // The port after "--port" on its command line; 0 when there is none.
    unsigned short port() const;
};

std::optional<EchoReport> parseEcho(std::string_view json);
std::optional<SinkReport> parseSink(std::string_view json);
std::optional<BackendInfo> parseBackendInfo(std::string_view json);

} // namespace vyn::test
