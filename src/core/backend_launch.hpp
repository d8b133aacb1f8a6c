#pragma once
// What the back-end is started with: command line, working directory, environment.
#include <cstdint>
#include <string>
#include <vector>

namespace vyn {

struct BackendFiles {
    std::string interpreter; // <resources>/python/bin/python3
    std::string appFolder;   // <resources>/app, the back-end's working directory
    std::string script;      // <resources>/app/run.py
};

// The back-end's files under a resources folder. A relative folder is taken
// against our working directory, because the back-end runs in another one.
BackendFiles backendFiles(const std::string& resources);

std::vector<std::string> backendArguments(const BackendFiles& files, int port);

// `inherited` with `entries` after it, each name once: an entry replaces an
// inherited value of the same name, and of repeated inherited names the last
// value is kept. A C environment with a name twice would let the first win.
std::vector<std::string> mergeEnvironment(const std::vector<std::string>& inherited,
                                          const std::vector<std::string>& entries);

// The eight entries that the back-end gets on top of our environment.
std::vector<std::string> backendEntries(const std::string& userFolder, std::int64_t publicPort);

} // namespace vyn
