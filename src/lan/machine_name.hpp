#pragma once
// The computer's name, as the phone-access status shows it.
#include <optional>
#include <string>
#include <string_view>

namespace vyn {

// The name the user gave the computer, where the platform keeps one apart from
// the host name (the output of a system tool, untrimmed); nullopt when there is
// none or the tool failed. One implementation per platform.
std::optional<std::string> systemComputerName();

// The computer name with surrounding white space removed when it is not empty,
// otherwise the host name.
std::string chooseMachineName(const std::optional<std::string>& computerName,
                              std::string_view hostName);

// The system's host name; empty when even that fails.
std::string hostName();

// chooseMachineName over the system's answers. Blocking (it may run a system tool):
// keep it off I/O threads.
std::string machineName();

} // namespace vyn
