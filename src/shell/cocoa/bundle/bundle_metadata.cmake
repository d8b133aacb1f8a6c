# What the application bundle says about itself, and its Info.plist.

# Sets the bundle's metadata in the calling scope.
macro(vyn_bundle_metadata)
  set(VYN_BUNDLE_NAME "VYN Invoice")
  set(VYN_BUNDLE_EXECUTABLE "VYN Invoice")
  set(VYN_BUNDLE_IDENTIFIER "com.vynsoft.invoice")
  set(VYN_BUNDLE_VERSION "${PROJECT_VERSION}")
  set(VYN_BUNDLE_ICON_NAME "AppIcon")
  set(VYN_BUNDLE_MINIMUM_SYSTEM "13.0")
endmacro()

# Writes the bundle's Info.plist to `output`.
function(vyn_configure_info_plist output)
  vyn_bundle_metadata()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Info.plist.in ${output} @ONLY)
endfunction()
