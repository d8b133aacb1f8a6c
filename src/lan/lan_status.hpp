#pragma once
// The phone-access status that the application's settings screen reads.
#include <boost/json/object.hpp>

#include <string>
#include <vector>

namespace vyn {

struct LanStatusInputs {
    bool enabled = false;
    std::string error;            // the listener's last error, then the last failed save
    std::string machine;          // machineName
    int port = 0;                 // 0 when the listener does not run
    std::string token;            // the pairing token
    std::vector<std::string> ips; // lanIPs, in their order
};

// "http://IP:PORT/pair?t=TOKEN" for each address; none while no listener runs.
std::vector<std::string> pairingLinks(const std::vector<std::string>& ips, int port,
                                      const std::string& token);

// {"enabled","error","machine","port","urls"} in that order; "urls" is null, not
// an empty array, when there is no link.
boost::json::object statusObject(const LanStatusInputs& inputs);

// The status of this process. Blocking (it lists interfaces and may run a system
// tool), so keep it off I/O threads. The LAN lock is held only while the state is
// copied, never while the system is asked.
boost::json::object lanStatus();

} // namespace vyn
