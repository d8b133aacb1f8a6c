#pragma once
// Small files read whole and replaced whole.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vyn::base {

// The whole content of the file at `path`; nullopt when it cannot be opened or read,
// or when it holds more than `maxBytes`.
std::optional<std::string>
readSmallFile(const std::filesystem::path& path,
              std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

struct AtomicWriteOptions {
    mode_t mode = 0600; // the new file's permissions
    // Keep the permissions of the file being replaced, when there is one.
    bool keepExistingMode = false;
};

// Replaces the file at `path` by `content` as a whole: a temporary file in the same
// folder, written, flushed to disk and renamed over it, so that a reader (or a crash)
// never sees half a file. The temporary is created readable by the owner only and
// removed on any failure. Returns the operating system's error.
std::error_code writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                    AtomicWriteOptions options = {});

} // namespace vyn::base
