#include "core/journal.hpp"

#include "core/user_dir.hpp"
#include "core/version.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vyn {

std::string formatJournalLine(const std::tm& local, std::string_view message) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string line(stamp);
    line += " [";
    line += kLauncherVersion;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

void appendJournal(const std::string& path, std::string_view line) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_size > kJournalRotateBytes) {
        // A failed rename leaves the line to go to the oversize journal.
        std::rename(path.c_str(), (path + ".vechi").c_str());
    }
    // Owner only: the journal tells when the application ran and what went wrong.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write per line on an append-mode file: lines written by several threads
    // at once land whole, one after another, without a lock.
    while (::write(fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

void logLine(std::string_view message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    appendJournal(userFile("jurnal.txt"), formatJournalLine(local, message));
}

} // namespace vyn
