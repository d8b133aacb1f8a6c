// Declarations for the checks only; never used to build. The C library's own <pthread.h>,
// and the extension that macOS adds to it, for the Mach-O link check, which compiles
// against this machine's C library.
#pragma once

#include_next <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif
int pthread_cond_timedwait_relative_np(pthread_cond_t* cond, pthread_mutex_t* mutex,
                                       const struct timespec* relative_time);
#ifdef __cplusplus
}
#endif
