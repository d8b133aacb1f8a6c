// Declarations for the syntax check only; never used to build. Written from the public
// documentation of kqueue(2).
#pragma once

#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

struct kevent {
    uintptr_t ident;
    int16_t filter;
    uint16_t flags;
    uint32_t fflags;
    intptr_t data;
    void* udata;
};

#define EVFILT_PROC (-5)
#define EV_ADD 0x0001
#define EV_ONESHOT 0x0010
#define NOTE_EXIT 0x80000000U

// What the network library's kqueue reactor uses, for the Mach-O link check.
#define EVFILT_READ (-1)
#define EVFILT_WRITE (-2)
#define EV_DELETE 0x0002
#define EV_CLEAR 0x0020
#define EV_OOBAND 0x2000
#define EV_ERROR 0x4000

#define EV_SET(kevp, a, b, c, d, e, f)                                                             \
    do {                                                                                           \
        struct kevent* ev_ = (kevp);                                                               \
        ev_->ident = (a);                                                                          \
        ev_->filter = (b);                                                                         \
        ev_->flags = (c);                                                                          \
        ev_->fflags = (d);                                                                         \
        ev_->data = (e);                                                                           \
        ev_->udata = (f);                                                                          \
    } while (0)

int kqueue(void);
int kevent(int kq, const struct kevent* changelist, int nchanges, struct kevent* eventlist,
           int nevents, const struct timespec* timeout);

#ifdef __cplusplus
}
#endif
