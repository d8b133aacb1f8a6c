#include "core/startup.hpp"
namespace vyn { int launcherMain(int, char**) { return 0; } }
