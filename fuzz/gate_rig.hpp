#pragma once
// A real front gate run in-process for the fuzz targets: the HTTP server and the
// gate router on a loopback port, in front of a scripted back-end on another, with
// clients that send raw bytes. Everything runs on one event loop on the calling
// thread, and each step runs until nothing more can happen, so one input always
// plays out the same way. After the last step the rig checks what both ends saw:
//   - every request the back-end received is one the gate read, handed to its
//     router once, stamped by it (one X-VYN-Launch holding the launch token, the
//     locality only for this computer's callers, no key flag, no header whose name
//     reads as a stamp once case is ignored and '_' is read as '-') and framed by
//     it (one Content-Length or chunked, never both, one Host);
//   - every answer a client got belongs to the request it was sent for: the
//     back-end echoes a per-request id that the client side checks, and answers the
//     back-end sent for another request (or after a complete answer) never reach it;
//   - a client that sent a whole request header got some answer.
#include "http/beast.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::fuzz {

// Who a client connection is to the gate: this computer (the public port) or a
// device on the network (the LAN listener's pairing gate, phone access on).
enum class Caller { thisComputer, device };

// The pairing token while the rig runs; a device that presents it is paired.
inline constexpr std::string_view kPairingToken = "feedc0defeedc0defeedc0defeedc0de";

struct BackendScript {
    // The raw answer to the first request the back-end receives; clean echoing
    // answers to every request when absent.
    std::optional<std::string> firstAnswer;
    // Whether the first request asks for a WebSocket: its connection may become a
    // tunnel, so the back-end stops reading requests there.
    bool firstMayTunnel = false;
};

class GateRig {
  public:
    // Sets up the user folder and the signal handling a rig needs; call once per
    // process, before the first rig.
    static void initialiseProcess();

    explicit GateRig(BackendScript script = {});
    ~GateRig();
    GateRig(const GateRig&) = delete;
    GateRig& operator=(const GateRig&) = delete;

    // Sends `bytes` on client connection `index` (opened on first use as `caller`),
    // then runs until nothing more happens.
    void send(std::size_t index, Caller caller, std::string bytes);
    // Sends `bytes` on the back-end connection that carried the first request.
    void sendLateBackendBytes(std::string bytes);
    // The back-end closes every connection it holds.
    void closeBackend();
    // Every client closes its sending side; runs until the gate has closed them.
    void finish();

    // What broke the invariant, one line each; empty when all held.
    std::vector<std::string> violations() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// Splits a fuzz input into steps: the text before the first "~~N\n" marker goes to
// connection 0, the text after a marker to connection N (0-3). "~~+\n" stands for
// 70000 bytes of 'a', so an oversized header costs the fuzzer four bytes.
struct Step {
    std::size_t connection;
    std::string bytes;
};
std::vector<Step> splitSteps(std::string_view input, std::size_t maxSteps);
// The same expansion of "~~+\n" for text that is not split.
std::string expandFiller(std::string_view input);

// Prints the violations and aborts, so libFuzzer keeps the input.
void reportAndAbort(const std::vector<std::string>& violations);

} // namespace vyn::fuzz
