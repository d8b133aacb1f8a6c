#include "lan/setup_lan.hpp"

#include "lan/lan_control.hpp"
#include "lan/lan_listener.hpp"
#include "lan/lan_state.hpp"

#include <mutex>

namespace vyn {

void setupLAN(http::RouteTable& routes, http::Handler router) {
    {
        LanState& lan = lanState();
        const std::lock_guard guard(lan.lock);
        lan.inner = std::move(router);
        loadLanConfig();
    }
    startLAN();
    routes.handle("/__lan", serveLanControl);
}

} // namespace vyn
