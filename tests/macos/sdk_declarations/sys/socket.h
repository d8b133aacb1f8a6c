// Declarations for the checks only; never used to build. The C library's own
// <sys/socket.h>, and the socket option that macOS adds to it (setsockopt(2)), for the
// Mach-O link check, which compiles against this machine's C library.
#pragma once

#include_next <sys/socket.h>

#ifndef SO_NOSIGPIPE
#define SO_NOSIGPIPE 0x1022
#endif
