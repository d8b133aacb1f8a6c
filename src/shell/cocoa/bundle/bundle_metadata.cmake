# What the application bundle says about itself, and its Info.plist.

# Sets the bundle's metadata in the calling scope.
macro(vyn_bundle_metadata)
  set(VYN_BUNDLE_NAME "VYN Invoice")
  set(VYN_BUNDLE_EXECUTABLE "VYN Invoice")
  set(VYN_BUNDLE_IDENTIFIER "com.vynsoft.invoice")
  set(VYN_BUNDLE_VERSION "${PROJECT_VERSION}")
  set(VYN_BUNDLE_ICON_NAME "AppIcon")
  set(VYN_BUNDLE_MINIMUM_SYSTEM "13.0")
  # Shown by macOS when the application first accepts a connection from the local network
  # (phone access), in the shell's interface language.
  if(VYN_INTERFACE_LANGUAGE STREQUAL "ro")
    set(VYN_BUNDLE_LOCAL_NETWORK_USAGE
        "VYN Invoice folosește rețeaua locală pentru ca telefoanele și tabletele pe care le asociați să poată lucra în aplicație.")
  else()
    set(VYN_BUNDLE_LOCAL_NETWORK_USAGE
        "VYN Invoice uses the local network so that the phones and tablets you pair can work in the application.")
  endif()
endmacro()

# Writes the bundle's Info.plist to `output`.
function(vyn_configure_info_plist output)
  vyn_bundle_metadata()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Info.plist.in ${output} @ONLY)
endfunction()
