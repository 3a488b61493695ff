# Install rules and the Debian package.
#
# Layout under the install prefix:
#   bin/kestrival                         launcher: goes to the data folder, runs the game
#   share/kestrival/kestrival             the game itself
#   share/kestrival/res/                  its pictures and font (it reads ./res/...)
#   share/applications/kestrival.desktop  the menu entry
#   share/icons/hicolor/NxN/apps/kestrival.png
#   share/man/man6/kestrival.6.gz
#
# The game has no command line and finds its files only relative to its
# working directory, so the launcher is what lets it start from anywhere. It
# locates the data folder relative to its own (symlink-resolved) location, so
# the same tree works for a package built for /usr and for an install under
# $HOME/.local.
#
# The font: the build's res/font.ttf is installed with its licence text
# beside it (copy). When the build uses the whole system font rather than a
# cut-down one (KESTRIVAL_FONT_SUBSET off), KESTRIVAL_FONT_INSTALL=link
# installs a symbolic link to that font instead, and the package depends on
# the Debian package that ships it.

include_guard(GLOBAL)
include(GNUInstallDirs)

set(KESTRIVAL_FONT_INSTALL "copy" CACHE STRING
    "How res/font.ttf is installed: copy, or link (to KESTRIVAL_FONT_SOURCE)")
set_property(CACHE KESTRIVAL_FONT_INSTALL PROPERTY STRINGS copy link)
if(NOT KESTRIVAL_FONT_INSTALL MATCHES "^(link|copy)$")
  message(FATAL_ERROR "KESTRIVAL_FONT_INSTALL must be link or copy, not '${KESTRIVAL_FONT_INSTALL}'")
endif()
if(KESTRIVAL_FONT_INSTALL STREQUAL "link" AND KESTRIVAL_FONT_SUBSET)
  message(FATAL_ERROR "KESTRIVAL_FONT_INSTALL=link installs the whole system font, but the game "
                      "is built with a cut-down one: set KESTRIVAL_FONT_SUBSET=OFF as well")
endif()
set(KESTRIVAL_MAINTAINER "Kestrival developers" CACHE STRING
    "Maintainer named in the Debian package")

# Relative to the prefix, as the package and a local install both need.
set(KESTRIVAL_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/kestrival")
set(KESTRIVAL_INSTALL_MAN_DIR "${CMAKE_INSTALL_MANDIR}/man6")
file(RELATIVE_PATH KESTRIVAL_LAUNCHER_TO_DATA
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/kestrival")

set(_kestrival_pkg_src "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(KESTRIVAL_PACKAGING_BINARY_DIR "${CMAKE_BINARY_DIR}/packaging")
set(KESTRIVAL_LAUNCHER "${KESTRIVAL_PACKAGING_BINARY_DIR}/kestrival")
set(KESTRIVAL_DESKTOP_FILE "${_kestrival_pkg_src}/kestrival.desktop")
set(KESTRIVAL_MANUAL "${KESTRIVAL_PACKAGING_BINARY_DIR}/kestrival.6")

configure_file("${_kestrival_pkg_src}/kestrival.in" "${KESTRIVAL_LAUNCHER}"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file("${_kestrival_pkg_src}/kestrival.6.in" "${KESTRIVAL_MANUAL}" @ONLY)

# Debian keeps manual pages compressed; gzip -n leaves the name and time out,
# so the same source always gives the same bytes.
find_program(KESTRIVAL_GZIP gzip)
if(KESTRIVAL_GZIP)
  set(_kestrival_man_gz "${KESTRIVAL_PACKAGING_BINARY_DIR}/man/kestrival.6.gz")
  add_custom_command(
    OUTPUT "${_kestrival_man_gz}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_PACKAGING_BINARY_DIR}/man"
    COMMAND "${CMAKE_COMMAND}" -E copy "${KESTRIVAL_MANUAL}" "${KESTRIVAL_PACKAGING_BINARY_DIR}/man/kestrival.6"
    COMMAND "${KESTRIVAL_GZIP}" -9 -n -f "${KESTRIVAL_PACKAGING_BINARY_DIR}/man/kestrival.6"
    DEPENDS "${KESTRIVAL_MANUAL}"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(kestrival_manual ALL DEPENDS "${_kestrival_man_gz}")
  set(KESTRIVAL_INSTALLED_MANUAL "${_kestrival_man_gz}")
else()
  set(KESTRIVAL_INSTALLED_MANUAL "${KESTRIVAL_MANUAL}")
endif()

# The game and its data.
install(PROGRAMS "${KESTRIVAL_LAUNCHER}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

set(_kestrival_pictures ${KESTRIVAL_ASSET_FILES})
list(FILTER _kestrival_pictures EXCLUDE REGEX "/font\\.ttf$")
install(FILES ${_kestrival_pictures} DESTINATION "${KESTRIVAL_INSTALL_DATA_DIR}/res")

if(KESTRIVAL_FONT_INSTALL STREQUAL "link")
  # A link made now in the build folder; install copies links as links.
  file(MAKE_DIRECTORY "${KESTRIVAL_PACKAGING_BINARY_DIR}/font")
  file(CREATE_LINK "${KESTRIVAL_FONT_SOURCE}" "${KESTRIVAL_PACKAGING_BINARY_DIR}/font/font.ttf" SYMBOLIC)
  install(FILES "${KESTRIVAL_PACKAGING_BINARY_DIR}/font/font.ttf"
          DESTINATION "${KESTRIVAL_INSTALL_DATA_DIR}/res")
else()
  install(FILES "${KESTRIVAL_ASSET_DIR}/font.ttf" DESTINATION "${KESTRIVAL_INSTALL_DATA_DIR}/res")
  install(FILES "${KESTRIVAL_FONT_LICENSE_FILE}"
          DESTINATION "${KESTRIVAL_INSTALL_DATA_DIR}/res" RENAME font-licence.txt)
endif()

# The executable is defined after this file is included; its install rule has
# to wait until the top level is read.
function(_kestrival_install_game)
  install(TARGETS kestrival RUNTIME DESTINATION "${KESTRIVAL_INSTALL_DATA_DIR}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _kestrival_install_game)

# Desktop integration.
install(FILES "${KESTRIVAL_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${KESTRIVAL_INSTALLED_MANUAL}" DESTINATION "${KESTRIVAL_INSTALL_MAN_DIR}")

# The icon is drawn at build time, so its size is only known then: the install
# step reads it from the PNG header and picks the matching hicolor folder.
install(CODE "
  set(_icon \"${KESTRIVAL_ICON_FILE}\")
  file(READ \"\${_icon}\" _ihdr OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING \"\${_ihdr}\" 0 8 _w)
  string(SUBSTRING \"\${_ihdr}\" 8 8 _h)
  math(EXPR _w \"0x\${_w}\")
  math(EXPR _h \"0x\${_h}\")
  if(NOT _w EQUAL _h)
    message(FATAL_ERROR \"The icon \${_icon} is \${_w}x\${_h}; the icon theme wants a square one.\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/\${_w}x\${_h}/apps\"
       TYPE FILE FILES \"\${_icon}\")
")

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kestrival")
set(CPACK_PACKAGE_VENDOR "${KESTRIVAL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade game of dodging and collecting hearts")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRIVAL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# CPack puts the summary first and indents the text as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kestrival is a single-player 2D arcade game: steer a figure across the
field with W, A, S and D, dodge the opponents that cross it and pick up
hearts to win back lost health. The score is the time you last.")
# dpkg-shlibdeps works out the libraries; the font is only a file, so it is
# named here when the package links to it instead of carrying it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KESTRIVAL_FONT_INSTALL STREQUAL "link")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KESTRIVAL_FONT_PACKAGE}")
endif()
include(CPack)
