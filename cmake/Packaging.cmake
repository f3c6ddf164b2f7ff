# The Debian package of the program (cpack -G DEB; script/package builds it).
#
# Besides what src/ui.cmake installs (binary, desktop entry, icon) a Debian
# package carries a manual page and, in /usr/share/doc/<package>, a copyright
# file and a changelog; the manual page and the changelog go in gzipped.
# The run-time dependencies are not listed here: dpkg-shlibdeps reads them off
# the binary (the Qt 6 libraries, libstdc++, libc).
include(GNUInstallDirs)

set(VELTRANO_PACKAGE_NAME veltrano)
set(VELTRANO_PACKAGE_MAINTAINER "Veltrano maintainers <maintainers@users.noreply.c-seed-f12df7ac.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# gzip -n leaves out name and time stamp, so the same input gives the same bytes.
function(veltrano_gzip source destination)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND gzip -9nkf ${source}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${source}.gz)
  install(FILES ${source}.gz DESTINATION ${destination})
endfunction()

set(docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/data/Veltrano.1.in ${docs}/Veltrano.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${docs}/changelog @ONLY)
veltrano_gzip(${docs}/Veltrano.1 ${CMAKE_INSTALL_MANDIR}/man1)
veltrano_gzip(${docs}/changelog ${CMAKE_INSTALL_DATADIR}/doc/${VELTRANO_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELTRANO_PACKAGE_NAME})

# Full RELRO: with the read-only relocations that the linker applies anyway,
# bind every symbol at start so the whole offset table can be made read-only.
target_link_options(Veltrano PRIVATE LINKER:-z,now)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELTRANO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELTRANO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show a firm's staff one worker at a time with each worker's pay")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # veltrano_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELTRANO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description, wrapped for 80 columns; CPack indents each line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Veltrano is a small Qt desktop program with one window that shows a firm's"
  "staff one worker at a time: the worker's name and the pay that the worker's"
  "pay model yields. A button drops the worker at the head of the queue and"
  "shows the next one."
  ""
  "Every quantity is a six-byte real and arithmetic runs in 80-bit extended"
  "precision, so the pay texts show what those formats really hold.")

include(CPack)
