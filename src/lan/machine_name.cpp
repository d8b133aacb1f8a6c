#include "lan/machine_name.hpp"

#include <unistd.h>

#include <array>
#include <climits>

namespace vyn {

std::string chooseMachineName(const std::optional<std::string>& computerName,
                              std::string_view hostName) {
    if (computerName) {
        constexpr std::string_view space = " \t\n\v\f\r";
        const auto first = computerName->find_first_not_of(space);
        if (first != std::string::npos) {
            const auto last = computerName->find_last_not_of(space);
            return computerName->substr(first, last - first + 1);
        }
    }
    return std::string(hostName);
}

std::string hostName() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

std::string machineName() {
    return chooseMachineName(systemComputerName(), hostName());
}

} // namespace vyn
