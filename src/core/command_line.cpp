#include "core/command_line.hpp"

#include "core/user_dir_location.hpp"
#include "core/version.hpp"

#include <filesystem>
#include <string_view>

namespace vyn {
namespace {

#if defined(__APPLE__)
constexpr const char* kDefaultUserDir = "~/Library/Application Support/VYN Invoice";
#else
constexpr const char* kDefaultUserDir =
    "$XDG_DATA_HOME/VYN Invoice, or\n"
    "                 ~/.local/share/VYN Invoice when XDG_DATA_HOME is unset";
#endif

std::string usage() {
    const std::string folder = userDirPath();
    return std::string("Usage: vyn-invoice [OPTION]\n"
                       "\n"
                       "Starts ") +
           kAppTitle +
           ": its back-end, the application on a loopback address, and a\n"
           "window showing it. A second start brings the running copy to the front.\n"
           "\n"
           "Options:\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n"
           "  --uninstall   exit at once without doing anything\n"
           "\n"
           "Environment variables:\n"
           "  VYN_PORT       public loopback port (default 47900)\n"
           "  VYN_LAN_PORT   phone-access port (default 47901)\n"
           "  VYN_NOUI       set and not empty: run without a window (default unset)\n"
           "  VYN_USERDIR    user folder (default " +
           kDefaultUserDir +
           ")\n"
           "  VYN_RESOURCES  folder of the back-end (default <executable>/../Resources)\n"
           "\n"
           "User folder: " +
           folder + "\nJournal:     " +
           (std::filesystem::path(folder) / "jurnal.txt").lexically_normal().string() + "\n";
}

} // namespace

std::optional<std::string> commandLineAnswer(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view first = argv[1];
    if (first == "--version") return std::string(kAppTitle) + " " + kLauncherVersion + "\n";
    if (first == "--help") return usage();
    return std::nullopt;
}

} // namespace vyn
