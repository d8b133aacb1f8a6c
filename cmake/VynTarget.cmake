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
