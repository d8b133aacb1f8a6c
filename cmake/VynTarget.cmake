# Shared settings for every target of the launcher.
add_library(vyn_options INTERFACE)
target_compile_definitions(vyn_options INTERFACE
  BOOST_ASIO_NO_DEPRECATED
  BOOST_ASIO_SEPARATE_COMPILATION
  BOOST_BEAST_SEPARATE_COMPILATION
  BOOST_ASIO_DISABLE_BOOST_ARRAY
  BOOST_ALLOW_DEPRECATED_HEADERS)
target_include_directories(vyn_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vyn_options INTERFACE Threads::Threads)

# Asio and Beast headers dominate compile times. Where ccache is installed (developer
# machines, which keep several build trees), it shares objects between trees and
# precompiled headers would only defeat it; elsewhere each heavy target parses them once.
find_program(VYN_CCACHE ccache)
if(VYN_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VYN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VYN_CCACHE})
endif()

# One precompiled header serves all the targets that name it: each target of its own
# would parse the same headers again (a quarter of a minute each) and load a copy as
# large. It is made by a target of its own whose only settings are the shared ones, so
# every user's definitions include those it was made with (the compiler checks that).
function(vyn_shared_precompiled_header name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINK;USERS")
  if(VYN_CCACHE)
    return()
  endif()
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// the precompiled header's own translation unit\n")
  add_library(${name} OBJECT ${anchor})
  target_link_libraries(${name} PRIVATE vyn_options ${arg_LINK})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
  foreach(target IN LISTS arg_USERS)
    target_precompile_headers(${target} REUSE_FROM ${name})
  endforeach()
endfunction()

set(VYN_NETWORK_HEADERS <boost/asio.hpp> <boost/beast/core.hpp> <boost/beast/http.hpp>)
