#pragma once

namespace vyn {
inline constexpr const char* kLauncherVersion = "1.1";
inline constexpr const char* kAppTitle = "VYN Invoice";
inline constexpr int kDefaultPublicPort = 47900;
} // namespace vyn
