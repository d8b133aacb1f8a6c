# A file that builds on some systems only carries them in its name: _linux, _darwin, or
# _posix for both. This keeps, of the named sources, those of the system being built;
# every source list of the launcher goes through it.
function(vyn_keep_platform_sources list_var)
  set(kept)
  foreach(source IN LISTS ${list_var})
    get_filename_component(stem ${source} NAME_WE)
    if(stem MATCHES "_linux$" AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
      continue()
    elseif(stem MATCHES "_darwin$" AND NOT APPLE)
      continue()
    elseif(stem MATCHES "_posix$" AND NOT UNIX)
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()
