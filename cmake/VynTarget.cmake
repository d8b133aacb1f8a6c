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

function(vyn_precompile_network_headers)
  if(VYN_CCACHE)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} PRIVATE <boost/asio.hpp> <boost/beast/core.hpp>
                              <boost/beast/http.hpp>)
  endforeach()
endfunction()
