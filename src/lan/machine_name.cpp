#include "lan/machine_name.hpp"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <unistd.h>

#include <array>
#include <climits>

namespace vyn {

std::string chooseMachineName(const std::optional<std::string>& computerName,
                              std::string_view hostName) {
    if (computerName) {
        std::string trimmed = boost::algorithm::trim_copy_if(
            *computerName, boost::algorithm::is_any_of(" \t\n\v\f\r"));
        if (!trimmed.empty()) return trimmed;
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
