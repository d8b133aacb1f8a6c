// Raw bytes as the back-end's answer. The first byte picks the first request (and
// whether a second one is pipelined behind it on the same connection); the rest is
// the back-end's answer to it, and after a "~~1\n" marker, bytes the back-end sends
// on that connection once everything has settled. Then other requests follow, on the
// same connection and on a new one, and get clean answers: none of them may ever
// get bytes of the scripted answer (gate_rig.hpp).
#include "gate_rig.hpp"

#include <array>
#include <cstdint>

using namespace vyn::fuzz;

namespace {

constexpr std::string_view kUpgrade =
    "GET /first HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";

constexpr std::array<std::string_view, 7> kFirstRequests{
    "GET /first HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
    "HEAD /first HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
    "POST /first HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello",
    "POST /first HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
    "5\r\nhello\r\n0\r\n\r\n",
    "OPTIONS /first HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
    "GET /first HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n",
    kUpgrade,
};

std::string plainGet(std::string_view path) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GateRig::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t choice = data[0] % kFirstRequests.size();
    const bool pipelined = (data[0] / kFirstRequests.size()) % 2 == 1;
    const std::string_view first = kFirstRequests[choice];
    const bool upgrade = first == kUpgrade;
    const auto parts =
        splitSteps(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 2);

    GateRig rig(BackendScript{.firstAnswer = parts[0].bytes, .firstMayTunnel = upgrade});
    std::string opening(first);
    if (pipelined && !upgrade) opening += plainGet("/pipelined");
    rig.send(0, Caller::thisComputer, opening);
    if (parts.size() > 1) rig.sendLateBackendBytes(parts[1].bytes);
    rig.send(1, Caller::thisComputer, plainGet("/second"));
    if (!upgrade) rig.send(0, Caller::thisComputer, plainGet("/third"));
    rig.send(1, Caller::thisComputer, plainGet("/fourth"));
    rig.closeBackend();
    rig.finish();
    reportAndAbort(rig.violations());
    return 0;
}
