#include "lan/lan_state.hpp"

#include "core/journal.hpp"
#include "core/token.hpp"
#include "core/user_dir.hpp"

namespace vyn {

LanState& lanState() {
    // Never destroyed: serving tasks may still use it while the process ends.
    static LanState* state = new LanState;
    return *state;
}

std::string lanPath() {
    return userFile("retea.json");
}

void loadLanConfig() {
    LanState& lan = lanState();
    readLanConfigFile(lanPath(), lan.settings);
    if (lan.settings.token.empty()) lan.settings.token = newToken();
}

void saveLanConfig() {
    LanState& lan = lanState();
    const auto saved = writeLanConfigFile(lanPath(), lan.settings);
    if (saved) {
        lan.saveError.clear();
        return;
    }
    // Not shown as saved: the setting would silently be lost at the next launch.
    lan.saveError = "settings not saved: " + saved.error().message();
    logLine("network access: " + lan.saveError);
}

} // namespace vyn
