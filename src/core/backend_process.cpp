// Starting and stopping the back-end process.
#include "base/process_spawn.hpp"
#include "core/backend_launch.hpp"
#include "core/build_platform.hpp"
#include "core/journal.hpp"
#include "core/messages.hpp"
#include "core/resources_dir.hpp"
#include "core/supervisor.hpp"
#include "core/user_dir.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace vyn {
namespace {

// The back-end lock and the current back-end process it guards (0: none).
std::mutex backendLock;
pid_t backendPid = 0;
// Set by the stop at quit: from then on no back-end is started, also not by a
// restart that was already on its way.
bool backendRetired = false;

bool examinable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> ourEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

// Closes the descriptor when the start is over; the child keeps its own copy.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> startServer(int port, std::int64_t publicPort) {
    const BackendFiles files = backendFiles(resourcesDir());
    if (!examinable(files.interpreter) || !examinable(files.script)) {
        return std::string(message("no_python"));
    }

    const std::string folder = userDir();
    // Emptied at every start so it only ever holds this back-end's output; when
    // it can't be opened the back-end runs with its output discarded. Owner only:
    // the back-end may print anything there.
    OwnedFd log;
    log.fd = ::open((std::filesystem::path(folder) / "server.log").lexically_normal().c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    base::SpawnRequest request;
    request.program = files.interpreter;
    request.arguments = backendArguments(files, port);
    request.workingDirectory = files.appFolder;
    request.environment = mergeEnvironment(ourEnvironment(), backendEntries(folder, publicPort));
    request.outputFd = log.fd;

    pid_t pid = 0;
    if (const std::error_code error = base::spawnProcess(request, pid)) return error.message();

    {
        const std::lock_guard<std::mutex> hold(backendLock);
        if (backendRetired) {
            ::kill(pid, SIGKILL);
            base::reapInBackground(pid);
            return std::string("the launcher is ending");
        }
        backendPid = pid;
    }
    char line[128];
    std::snprintf(line, sizeof line, "server pornit pe portul %d (%s/%s)", port, kBuildOS,
                  kBuildArch);
    logLine(line);
    return std::nullopt;
}

void stopServer() {
    // Held to the end, so of two stops only one signals and writes.
    const std::lock_guard<std::mutex> hold(backendLock);
    if (backendPid == 0) return;
    ::kill(backendPid, SIGKILL);
    base::reapInBackground(backendPid);
    backendPid = 0;
    logLine("server oprit");
}

} // namespace vyn

namespace vyn {

void stopServerForGood() {
    {
        const std::lock_guard<std::mutex> hold(backendLock);
        backendRetired = true;
    }
    stopServer();
}

bool serverStoppedForGood() {
    const std::lock_guard<std::mutex> hold(backendLock);
    return backendRetired;
}

std::optional<pid_t> runningServerPid() {
    const std::lock_guard<std::mutex> hold(backendLock);
    if (backendPid == 0) return std::nullopt;
    return backendPid;
}

bool forgetEndedServer(pid_t pid) {
    const std::lock_guard<std::mutex> hold(backendLock);
    if (pid == 0 || backendPid != pid) return false;
    backendPid = 0;
    return true;
}

} // namespace vyn
