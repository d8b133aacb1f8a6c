# A Debian package of what the install rules put in place (src/shell/gtk), with the
# dependencies worked out from the binaries by dpkg-shlibdeps:
#
#     cmake --build --preset release --target package     # build/release/vyn-invoice_*.deb
if(APPLE OR NOT TARGET vyn_shell_gtk_module)
  return()
endif()

include(GNUInstallDirs)
set(VYN_PACKAGE_MAINTAINER "VYNSOFT <support@vynsoft.example>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")

# What Debian asks of every package in /usr/share/doc: the copyright and the changelog.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vyn-invoice)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(vyn_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vyn-invoice)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VYN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "invoicing, payments, stock and business management
VYN Invoice keeps a small business's invoices, payments and stock on this
computer. It runs the application locally and shows it in its own windows;
paired phones and tablets on the same network can use it too.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The stand-in back-end runs the system's Python; a real back-end brings its own.
if(VYN_BUNDLE_BACKEND_DIR STREQUAL "${PROJECT_SOURCE_DIR}/standin")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
set(VYN_DEBIAN_PACKAGE ON)
