#include "lan/lan_config.hpp"

#include "lan/json_members.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vyn {
namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool looksLikeToken(std::string_view text) {
    return text.size() == 32 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void decodeLanConfig(std::string_view json, LanConfig& config) {
    boost::system::error_code ec;
    const boost::json::value root = boost::json::parse(json, ec, {}, lenientJsonOptions());
    if (ec || !root.is_object()) return;
    // Members are applied in file order, so of two spellings of a name the later wins.
    for (const auto& member : root.get_object()) {
        if (sameNameIgnoringCase(member.key(), "enabled")) {
            if (member.value().is_bool()) config.enabled = member.value().get_bool();
        } else if (sameNameIgnoringCase(member.key(), "token")) {
            // Only a token the launcher could have made is taken: the value ends up
            // in a cookie header and in links, where other text has no place.
            if (member.value().is_string() && looksLikeToken(member.value().get_string()))
                config.token = std::string(member.value().get_string());
        }
    }
}

std::string encodeLanConfig(const LanConfig& config) {
    boost::json::object object;
    object["enabled"] = config.enabled;
    object["token"] = config.token;
    return boost::json::serialize(object);
}

void readLanConfigFile(const std::string& path, LanConfig& config) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return;
    decodeLanConfig(text.str(), config);
}

boost::system::result<void> writeLanConfigFile(const std::string& path, const LanConfig& config) {
    mode_t mode = 0600;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    const auto failure = [] {
        return boost::system::error_code(errno, boost::system::system_category());
    };
    std::string temporary = folderOf(path) + "/.retea.json.XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // created 0600, whatever the umask
    if (fd < 0) return failure();
    const bool written = (mode == 0600 || ::fchmod(fd, mode) == 0) &&
                         writeAll(fd, encodeLanConfig(config)) && ::fsync(fd) == 0;
    boost::system::error_code error;
    if (!written) error = failure();
    if (::close(fd) != 0 && !error) error = failure();
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = failure();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

} // namespace vyn
