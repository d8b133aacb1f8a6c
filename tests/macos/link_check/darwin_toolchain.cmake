# Configures the launcher's own CMake project as a macOS build made on Linux, for the link
# check (link_check.py): clang's Apple target compiles every file of the bundle's
# executable to Mach-O objects, and ld64.lld links them as CMake links them on a Mac.
#
# There is no macOS SDK here, so:
# - CMAKE_OSX_SYSROOT is a stand-in made by link_check.py: the system libraries and
#   frameworks are text stubs with an install name and no symbols, so that the link line
#   names them as on a Mac while `-undefined dynamic_lookup` leaves their symbols to load
#   time. The external libraries (Boost.JSON, Boost.URL, libcrypto) are found there too.
# - The platform interfaces that the shell and the launcher's macOS files use come from
#   our declarations in sdk_declarations/. Everything else (the C library, the C++
#   library, Boost, OpenSSL) is compiled against this machine's headers: the objects
#   prove the link, the Objective-C metadata and the symbols, not the machine code's
#   behaviour on a Mac. Where macOS declares more in a C header than this machine's C
#   library does (spawn.h, pthread.h, limits.h, sys/socket.h), sdk_declarations/ wraps
#   that header and adds it.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(VYN_DARWIN_CLANG NAMES clang-14 clang REQUIRED)
find_program(VYN_DARWIN_CLANGXX NAMES clang++-14 clang++ REQUIRED)
find_program(VYN_DARWIN_LD NAMES ld64.lld-14 ld64.lld REQUIRED)
find_program(VYN_DARWIN_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(VYN_DARWIN_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
find_program(VYN_DARWIN_INSTALL_NAME_TOOL NAMES llvm-install-name-tool-14 llvm-install-name-tool
             REQUIRED)

set(triple x86_64-apple-macos13)
set(CMAKE_C_COMPILER ${VYN_DARWIN_CLANG})
set(CMAKE_CXX_COMPILER ${VYN_DARWIN_CLANGXX})
set(CMAKE_OBJCXX_COMPILER ${VYN_DARWIN_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_OBJCXX_COMPILER_TARGET ${triple})
set(CMAKE_AR ${VYN_DARWIN_AR} CACHE FILEPATH "")
set(CMAKE_RANLIB ${VYN_DARWIN_RANLIB} CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL ${VYN_DARWIN_INSTALL_NAME_TOOL} CACHE FILEPATH "")

# The C++ library of this machine (libstdc++), in the order its own compiler searches it.
execute_process(COMMAND ${VYN_DARWIN_CLANGXX} -x c++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search_report)
string(REGEX MATCH "#include <...> search starts here:\n(.*)\nEnd of search list" _ "${search_report}")
string(REPLACE "\n" ";" host_dirs "${CMAKE_MATCH_1}")
set(cxx_library_flags -nostdinc++ -Wno-stdlibcxx-not-found)
foreach(dir IN LISTS host_dirs)
  string(STRIP "${dir}" dir)
  if(dir MATCHES "/c\\+\\+/")
    list(APPEND cxx_library_flags -isystem ${dir})
  endif()
endforeach()

# Our declarations of the platform come first; the C library's headers of this machine
# last, after the compiler's own. libstdc++ expects the C library's GNU interfaces, and
# the Linux C headers use `__nonnull` as a macro of their own where the Apple target
# predefines it.
get_filename_component(declarations ${CMAKE_CURRENT_LIST_DIR}/../sdk_declarations ABSOLUTE)
execute_process(COMMAND ${VYN_DARWIN_CLANG} -print-multiarch
                OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(c_library_flags -isystem ${declarations} -D_GNU_SOURCE -U__nonnull
    -idirafter /usr/include/${multiarch} -idirafter /usr/include)

list(JOIN c_library_flags " " c_flags)
list(JOIN cxx_library_flags " " cxx_flags)
set(CMAKE_C_FLAGS_INIT "${c_flags}")
set(CMAKE_CXX_FLAGS_INIT "${cxx_flags} ${c_flags}")
set(CMAKE_OBJCXX_FLAGS_INIT "${cxx_flags} ${c_flags}")

# ld64.lld in place of Apple's linker, introduced to the compiler driver as a linker of
# Xcode's generation (so that the driver passes -platform_version); what the stubs do not
# define is looked up at load time, as the frameworks' symbols would be bound on a Mac.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "--ld-path=${VYN_DARWIN_LD} -mlinker-version=820 -Wl,-undefined,dynamic_lookup")

# The compiler checks compile only: there is nothing to run on this machine.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Libraries and package files come from the stand-in SDK only; headers from there first,
# then from this machine.
set(CMAKE_FIND_ROOT_PATH ${CMAKE_OSX_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
