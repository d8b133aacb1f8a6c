// Declarations for the checks only; never used to build. The C library's own <limits.h>,
// and the limit that macOS adds to it (<sys/syslimits.h>, which <limits.h> brings in
// there), for the Mach-O link check, which compiles against this machine's C library.
#pragma once

#include_next <limits.h>

#ifndef OPEN_MAX
#define OPEN_MAX 10240
#endif
