#pragma once

namespace vyn {
// The start-up sequence; every way out returns 0.
int launcherMain(int argc, char** argv);
} // namespace vyn
