#include "app/front_gate.hpp"

#include "gate/gate.hpp"
#include "lan/setup_lan.hpp"
#include "reset/reset_local.hpp"

namespace vyn {

http::Handler frontGate(std::string_view backendBaseURL) {
    return gate(backendBaseURL, GateHandlers{.resetLocal = resetLocal, .phoneAccess = setupLAN});
}

} // namespace vyn
