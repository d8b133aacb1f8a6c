/*
 * Picks between the English and Romanian form of a text by a macro fixed at compile time, so the
 * answer is the same for the whole run.
 */
#include "shell/localized.hpp"

#ifndef VYN_INTERFACE_ROMANIAN
#error "the build names the interface language through VYN_INTERFACE_ROMANIAN"
#endif

namespace vyn::shell {

bool vynIsRomanian() {
    return VYN_INTERFACE_ROMANIAN != 0;
}

Language interfaceLanguage() {
    return vynIsRomanian() ? Language::Romanian : Language::English;
}

std::string vynLocalized(const char* english, const char* romanian) {
    return vynIsRomanian() ? romanian : english;
}

std::string vynLocalized(const LocalizedPair& pair) {
    return std::string(pair.in(interfaceLanguage()));
}

} // namespace vyn::shell
