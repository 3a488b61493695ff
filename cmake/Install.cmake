# Install rules and the Debian package.
#
# Layout under the install prefix, Debian's place for games:
#   games/kestrival                      launcher: goes to the data folder, runs the game
#   lib/games/kestrival/kestrival        the game itself
#   share/games/kestrival/res/           its pictures and font (it reads ./res/...)
#   share/applications/org.kestrival.Kestrival.desktop   the menu entry
#   share/metainfo/org.kestrival.Kestrival.metainfo.xml  what software centres list
#   share/icons/hicolor/NxN/apps/kestrival.png           16 to 256 pixels
#   share/man/man6/kestrival.6.gz
#   share/doc/kestrival/copyright, changelog.gz          licences (the font's too)
#
# Under the player's home (cmake --install build --prefix ~/.local) the
# launcher goes to bin/ instead, which Debian's login scripts put on the PATH
# while ~/.local/games is on nobody's. Both folders lie one level below the
# prefix, so one launcher finds the game from either.
#
# The game has no command line and finds its files only relative to its
# working directory, so the launcher is what lets it start from anywhere. It
# locates the game relative to its own (symlink-resolved) location, so the
# same tree works for a package built for /usr and for an install under
# $HOME/.local.
#
# The font: the build's res/font.ttf is installed, its licence text goes in
# the copyright file. When the build uses the whole system font rather than a
# cut-down one (KESTRIVAL_FONT_SUBSET off), KESTRIVAL_FONT_INSTALL=link
# installs a symbolic link to that font instead, and the package depends on
# the Debian package that ships it.

include_guard(GLOBAL)
include(GNUInstallDirs)

# Folders made while installing get these rights whatever the umask, so the
# package's tree is the same on every machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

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
# example.org is reserved for examples, so the default reaches nobody by
# mistake; whoever publishes a package sets a real address here.
set(KESTRIVAL_MAINTAINER "Kestrival developers <kestrival@example.org>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT KESTRIVAL_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "KESTRIVAL_MAINTAINER must read \"Name <address>\", not '${KESTRIVAL_MAINTAINER}'")
endif()
set(KESTRIVAL_LAUNCHER_DIR "" CACHE STRING
    "Folder under the prefix for the launcher; empty: bin inside \$HOME, games elsewhere")

# Relative to the prefix, as the package and a local install both need.
set(KESTRIVAL_INSTALL_PROGRAM_DIR "lib/games/kestrival")
set(KESTRIVAL_INSTALL_DATA_DIR "share/games/kestrival")
set(KESTRIVAL_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/kestrival")
set(KESTRIVAL_INSTALL_MAN_DIR "${CMAKE_INSTALL_MANDIR}/man6")
# From the launcher's folder, games/ or bin/ alike.
set(KESTRIVAL_LAUNCHER_TO_PROGRAM "../${KESTRIVAL_INSTALL_PROGRAM_DIR}")
set(KESTRIVAL_LAUNCHER_TO_DATA "../${KESTRIVAL_INSTALL_DATA_DIR}")

# The name software centres and the menu know the game by. It is written as
# the project's own domain would give it.
set(KESTRIVAL_APP_ID "org.kestrival.Kestrival")
set(KESTRIVAL_ICON_NAME "kestrival")

set(_kestrival_pkg_src "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(KESTRIVAL_PACKAGING_BINARY_DIR "${CMAKE_BINARY_DIR}/packaging")
set(KESTRIVAL_LAUNCHER "${KESTRIVAL_PACKAGING_BINARY_DIR}/kestrival")
set(KESTRIVAL_DESKTOP_FILE "${_kestrival_pkg_src}/${KESTRIVAL_APP_ID}.desktop")
set(KESTRIVAL_MANUAL "${KESTRIVAL_PACKAGING_BINARY_DIR}/kestrival.6")

configure_file("${_kestrival_pkg_src}/kestrival.in" "${KESTRIVAL_LAUNCHER}"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file("${_kestrival_pkg_src}/kestrival.6.in" "${KESTRIVAL_MANUAL}" @ONLY)

# The copyright file, the changelog and the AppStream metadata.
include("${CMAKE_CURRENT_LIST_DIR}/PackageMetadata.cmake")

# Debian keeps manual pages and changelogs compressed; gzip -n leaves the name
# and time out, so the same source always gives the same bytes.
find_program(KESTRIVAL_GZIP gzip REQUIRED)
# _kestrival_gzip(SOURCE NAME OUT_VAR): a target-built NAME.gz of SOURCE.
function(_kestrival_gzip source name out_var)
  set(_dir "${KESTRIVAL_PACKAGING_BINARY_DIR}/gz")
  add_custom_command(
    OUTPUT "${_dir}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dir}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${_dir}/${name}"
    COMMAND "${KESTRIVAL_GZIP}" -9 -n -f "${_dir}/${name}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${out_var} "${_dir}/${name}.gz" PARENT_SCOPE)
endfunction()
_kestrival_gzip("${KESTRIVAL_MANUAL}" kestrival.6 KESTRIVAL_INSTALLED_MANUAL)
_kestrival_gzip("${KESTRIVAL_CHANGELOG}" changelog KESTRIVAL_INSTALLED_CHANGELOG)
add_custom_target(kestrival_compressed_docs ALL
  DEPENDS "${KESTRIVAL_INSTALLED_MANUAL}" "${KESTRIVAL_INSTALLED_CHANGELOG}")

# The launcher. Where it goes is settled when installing, as only then the
# prefix is known: cmake --install takes --prefix after the build.
install(CODE "
  set(_dir \"${KESTRIVAL_LAUNCHER_DIR}\")
  if(_dir STREQUAL \"\")
    set(_dir games)
    if(DEFINED ENV{HOME} AND NOT \"\$ENV{HOME}\" STREQUAL \"/\")
      set(_home \"\$ENV{HOME}\")
      cmake_path(IS_PREFIX _home \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE _in_home)
      if(_in_home)
        set(_dir bin)
      endif()
    endif()
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${_dir}\" TYPE PROGRAM FILES \"${KESTRIVAL_LAUNCHER}\")
")

# The game and its data.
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
endif()

# The hardening Debian's own packages get from dpkg-buildflags: checked
# string and memory calls, and a relocation table made read-only before
# the game runs. By default for optimised builds without sanitizers on the
# platforms whose file asks for it (the checks need optimisation; the linker
# options are ELF ones).
if(KESTRIVAL_HARDEN_BY_DEFAULT AND NOT KESTRIVAL_SANITIZE)
  set(_kestrival_harden_default ON)
else()
  set(_kestrival_harden_default OFF)
endif()
option(KESTRIVAL_HARDEN "Build the game with _FORTIFY_SOURCE=2 and -z relro -z now"
       ${_kestrival_harden_default})

# The game. The platform file includes this file once the program is defined.
install(TARGETS kestrival RUNTIME DESTINATION "${KESTRIVAL_INSTALL_PROGRAM_DIR}")
# strip keeps the compilers' version notes (.comment); a stripped install
# (the package, cmake --install --strip) drops them too, as Debian's own
# packaging does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KESTRIVAL_INSTALL_PROGRAM_DIR}/kestrival\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ")
endif()
# A packager's flags that set a level of their own (a distribution's
# -Wp,-D_FORTIFY_SOURCE=3, say) win: a second definition would clash.
if(KESTRIVAL_HARDEN AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  foreach(_target kestrival kestrival_core)
    target_compile_definitions(${_target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endforeach()
endif()
if(KESTRIVAL_HARDEN)
  target_link_options(kestrival PRIVATE "LINKER:-z,relro,-z,now")
endif()

# Desktop integration and documents.
install(FILES "${KESTRIVAL_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${KESTRIVAL_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${KESTRIVAL_INSTALLED_MANUAL}" DESTINATION "${KESTRIVAL_INSTALL_MAN_DIR}")
install(FILES "${KESTRIVAL_COPYRIGHT}" "${KESTRIVAL_INSTALLED_CHANGELOG}"
        DESTINATION "${KESTRIVAL_INSTALL_DOC_DIR}")

# The art tool draws every size of the icon at build time.
foreach(_size IN LISTS KESTRIVAL_LINUX_ICON_SIZES)
  kestrival_icon_files(_icon ${_size})
  install(FILES "${_icon}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
          RENAME "${KESTRIVAL_ICON_NAME}.png")
endforeach()

# The Debian package: cpack -G DEB in the build folder. The install runs
# with the prefix /usr into a staging DESTDIR, so the launcher's folder is
# picked for /usr, wherever the build folder lies.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kestrival")
set(CPACK_PACKAGE_VENDOR "Kestrival developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade game of dodging and collecting hearts")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRIVAL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# CPack puts the summary first and indents the text as a control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kestrival is a single-player 2D arcade game: steer a figure across the
field with W, A, S and D, dodge the opponents that cross it and pick up
hearts to win back lost health. The score is the time since the program
started, in tenths of a second, the time on the title screen included.")
# dpkg-shlibdeps works out the libraries; the font is only a file, so it is
# named here when the package links to it instead of carrying it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KESTRIVAL_FONT_INSTALL STREQUAL "link")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KESTRIVAL_FONT_PACKAGE}")
endif()
# On Wayland compositors that leave the frame to the window (GNOME's, weston)
# libdecor's plugin draws the title bar and its close button; without one the
# window has none, and libdecor says so on stderr. Debian's libdecor only
# recommends it, as the game does.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
# The release tarball is scripts/release-tarball (the tracked files of a
# commit). CPack's source package (make package_source) is a snapshot of the
# working tree: the same layout, without git's folder and build folders
# (which SourcePackageFiles.cmake finds when it packs).
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_PACKAGE_FILE_NAME "kestrival-${PROJECT_VERSION}-snapshot")
# The time stamped on the package's files and the source package's files.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageProject.cmake")
set(CPACK_KESTRIVAL_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_KESTRIVAL_RELEASE_EPOCH "${KESTRIVAL_RELEASE_EPOCH}")
include(CPack)
