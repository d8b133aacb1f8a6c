#pragma once
// The operating system and processor words of this build, as the journal names them.
namespace vyn {
#if defined(__APPLE__)
inline constexpr const char* kBuildOS = "darwin";
#elif defined(__linux__)
inline constexpr const char* kBuildOS = "linux";
#else
#error "unsupported operating system"
#endif
#if defined(__x86_64__)
inline constexpr const char* kBuildArch = "amd64";
#elif defined(__aarch64__)
inline constexpr const char* kBuildArch = "arm64";
#else
#error "unsupported processor"
#endif
} // namespace vyn
