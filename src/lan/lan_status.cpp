#include "lan/lan_status.hpp"

#include "lan/lan_ips.hpp"
#include "lan/lan_state.hpp"
#include "lan/machine_name.hpp"

#include <boost/json/array.hpp>

#include <mutex>

namespace vyn {

std::vector<std::string> pairingLinks(const std::vector<std::string>& ips, int port,
                                      const std::string& token) {
    std::vector<std::string> links;
    if (port == 0) return links;
    for (const auto& ip : ips)
        links.push_back("http://" + ip + ":" + std::to_string(port) + "/pair?t=" + token);
    return links;
}

boost::json::object statusObject(const LanStatusInputs& inputs) {
    boost::json::object status;
    status["enabled"] = inputs.enabled;
    status["error"] = inputs.error;
    status["machine"] = inputs.machine;
    status["port"] = inputs.port;
    const auto links = pairingLinks(inputs.ips, inputs.port, inputs.token);
    if (links.empty()) {
        status["urls"] = nullptr;
    } else {
        boost::json::array urls;
        for (const auto& link : links)
            urls.emplace_back(link);
        status["urls"] = std::move(urls);
    }
    return status;
}

boost::json::object lanStatus() {
    LanStatusInputs inputs;
    {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        inputs.enabled = lan.settings.enabled;
        // Both failures show; a listener that could not start comes first.
        inputs.error = lan.lastError;
        if (!lan.saveError.empty())
            inputs.error += (inputs.error.empty() ? "" : "; ") + lan.saveError;
        inputs.port = lan.port;
        inputs.token = lan.settings.token;
    }
    // Asked outside the lock: requests of paired devices must not wait for scutil.
    inputs.machine = machineName();
    if (inputs.port != 0) inputs.ips = lanIPs();
    return statusObject(inputs);
}

} // namespace vyn
