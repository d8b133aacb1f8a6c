#pragma once
// The shell's interface language. Every text of the shell's own exists in English and in
// Romanian; which one shows is fixed when the launcher is built (VYN_INTERFACE_LANGUAGE).
#include <string>
#include <string_view>

namespace vyn::shell {

enum class Language { English, Romanian };

// Both forms of one text, English first.
struct LocalizedPair {
    std::string_view english;
    std::string_view romanian;

    std::string_view in(Language language) const {
        return language == Language::Romanian ? romanian : english;
    }
};

// Whether this build speaks Romanian.
bool vynIsRomanian();
Language interfaceLanguage();

// The form of the build's language. The arguments are NUL-terminated UTF-8.
std::string vynLocalized(const char* english, const char* romanian);
std::string vynLocalized(const LocalizedPair& pair);

} // namespace vyn::shell
