// macOS keeps the name shown in Sharing settings apart from the host name; scutil
// prints it.
#include "lan/machine_name.hpp"
#include "lan/program_output.hpp"

namespace vyn {

std::optional<std::string> systemComputerName() {
    return programOutput({"/usr/sbin/scutil", "--get", "ComputerName"});
}

} // namespace vyn
