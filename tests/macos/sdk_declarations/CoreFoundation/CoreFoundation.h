// Declarations for the Objective-C++ syntax check only; never used to build. Written from
// the public documentation of each signature. Holds only what the shell uses.
#pragma once

typedef const void* CFTypeRef;
typedef unsigned long CFTypeID;

#ifdef __cplusplus
extern "C" {
#endif
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeID CFBooleanGetTypeID(void);
#ifdef __cplusplus
}
#endif
