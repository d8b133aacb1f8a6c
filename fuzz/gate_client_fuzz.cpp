// Raw bytes from clients of the front gate: up to four connections, two from this
// computer (the public port) and two from a device on the network (the LAN
// listener's pairing gate), written in turns. See gate_rig.hpp for the invariant
// checked after each input and the input's layout.
#include "gate_rig.hpp"

#include <cstdint>

using namespace vyn::fuzz;

namespace {
constexpr std::size_t kMaxSteps = 12;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GateRig::initialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    GateRig rig;
    for (auto& step : splitSteps(input, kMaxSteps)) {
        const Caller caller = step.connection >= 2 ? Caller::device : Caller::thisComputer;
        rig.send(step.connection, caller, std::move(step.bytes));
    }
    rig.finish();
    reportAndAbort(rig.violations());
    return 0;
}
