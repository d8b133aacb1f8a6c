# The application bundle "VYN Invoice.app": the launcher as its executable, with the icon
# and the back-end in Contents/Resources, where the launcher looks for them.
include(${CMAKE_CURRENT_LIST_DIR}/bundle_metadata.cmake)

set(VYN_BUNDLE_BACKEND_DIR "${PROJECT_SOURCE_DIR}/standin" CACHE PATH
    "Folder copied into the bundle's Resources: the back-end's python/bin/python3 and app/run.py (the stand-in for development builds)")
set(VYN_BUNDLE_ICON_FILE "" CACHE FILEPATH
    "The bundle's icon (.icns); empty: drawn from the stand-in back-end's icon")

# Makes `target` the executable of the application bundle.
function(vyn_make_app_bundle target)
  vyn_bundle_metadata()
  set(plist ${CMAKE_CURRENT_BINARY_DIR}/Info.plist)
  vyn_configure_info_plist(${plist})

  set(icon ${CMAKE_CURRENT_BINARY_DIR}/${VYN_BUNDLE_ICON_NAME}.icns)
  if(VYN_BUNDLE_ICON_FILE)
    configure_file(${VYN_BUNDLE_ICON_FILE} ${icon} COPYONLY)
  else()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(drawing ${PROJECT_SOURCE_DIR}/standin/app/backend/icons.py)
    add_custom_command(OUTPUT ${icon}
      COMMAND Python3::Interpreter ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_icns.py
              ${drawing} ${icon}
      DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_icns.py ${drawing}
      COMMENT "Drawing the application icon")
  endif()
  target_sources(${target} PRIVATE ${icon})
  set_source_files_properties(${icon} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

  set_target_properties(${target} PROPERTIES
    MACOSX_BUNDLE TRUE
    OUTPUT_NAME "${VYN_BUNDLE_EXECUTABLE}"
    MACOSX_BUNDLE_INFO_PLIST ${plist})

  # Copied at every build, so that changes to the back-end's files reach the bundle.
  add_custom_target(${target}_bundle_backend ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VYN_BUNDLE_BACKEND_DIR}
            "$<TARGET_BUNDLE_CONTENT_DIR:${target}>/Resources"
    COMMENT "Copying the back-end into the application bundle"
    VERBATIM)
  add_dependencies(${target}_bundle_backend ${target})
endfunction()
