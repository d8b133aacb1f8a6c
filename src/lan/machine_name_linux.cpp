// Linux keeps no computer name apart from the host name.
#include "lan/machine_name.hpp"

namespace vyn {

std::optional<std::string> systemComputerName() {
    return std::nullopt;
}

} // namespace vyn
