// Declarations for the checks only; never used to build. The C library's own <spawn.h>,
// and the flag that macOS adds to it (posix_spawnattr_setflags(3)), for the Mach-O link
// check, which compiles against this machine's C library.
#pragma once

#include_next <spawn.h>

#ifndef POSIX_SPAWN_CLOEXEC_DEFAULT
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
#endif
