// Child processes through posix_spawn, with file actions for the working
// directory and the standard descriptors.
#include "base/process_spawn.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace vyn::base {
namespace {

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The child must not hold our listeners or files open (a back-end that outlived
// us would keep the public port bound).
int closeOthers(posix_spawn_file_actions_t* actions, posix_spawnattr_t* attributes) {
#if defined(__APPLE__)
    (void)actions;
    return posix_spawnattr_setflags(attributes, POSIX_SPAWN_CLOEXEC_DEFAULT);
#else
    (void)attributes;
    return posix_spawn_file_actions_addclosefrom_np(actions, 3);
#endif
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int describeChild(SpawnSetup& setup, const SpawnRequest& request) {
    posix_spawn_file_actions_t* actions = &setup.actions;
    if (int e = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0)) return e;
    if (request.outputFd >= 0) {
        if (int e = posix_spawn_file_actions_adddup2(actions, request.outputFd, 1)) return e;
    } else {
        if (int e = posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0)) {
            return e;
        }
    }
    if (request.errorsToOutput) {
        if (int e = posix_spawn_file_actions_adddup2(actions, 1, 2)) return e;
    }
    if (!request.workingDirectory.empty()) {
        if (int e =
                posix_spawn_file_actions_addchdir_np(actions, request.workingDirectory.c_str())) {
            return e;
        }
    }
    return closeOthers(actions, &setup.attributes);
}

} // namespace

std::error_code spawnProcess(const SpawnRequest& request, pid_t& pid) {
    SpawnSetup setup;
    if (int e = describeChild(setup, request)) return {e, std::generic_category()};
    std::vector<char*> argv = pointersTo(request.arguments);
    std::vector<char*> envp;
    if (request.environment) envp = pointersTo(*request.environment);
    pid_t child = 0;
    const int e = posix_spawn(&child, request.program.c_str(), &setup.actions, &setup.attributes,
                              argv.data(), request.environment ? envp.data() : environ);
    if (e != 0) return {e, std::generic_category()};
    pid = child;
    return {};
}

void reapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the child stays a zombie until this process ends,
        // which costs a process-table entry and nothing else.
    }
}

} // namespace vyn::base
