# The Linux desktop build (X11 and Wayland): Debian's SDL2, the install
# rules and the Debian package (cmake/Install.cmake, packaging/), and every
# test folder, the real windows, the package and the fuzzer's among them.

include("${CMAKE_CURRENT_LIST_DIR}/desktop.cmake")

set(KESTRIVAL_PLATFORM_FOLDERS linux desktop posix)
set(KESTRIVAL_PLATFORM_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/linux/PlatformSetup.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/MainLoop.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/posix/FileAccess.cpp)

# The sizes of the icon theme's folders the install puts the icon in
# (cmake/Install.cmake): the desktop's, not the page's larger ones.
set(KESTRIVAL_LINUX_ICON_SIZES 16 32 48 64 128 256)

# Debian's hardening, on ELF programs (cmake/Install.cmake).
set(KESTRIVAL_HARDEN_BY_DEFAULT ON)

macro(kestrival_platform_game)
  include("${PROJECT_SOURCE_DIR}/cmake/Install.cmake")
  # The window names itself after its menu entry (KESTRIVAL_APP_ID, which the
  # install rules give the menu entry and the metadata too).
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/linux/PlatformSetup.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS KESTRIVAL_APP_ID="${KESTRIVAL_APP_ID}")
endmacro()

# The tests of the Linux build: besides the headless ones, those that drive
# it as a Linux desktop does, with the art tool that runs while building, X
# clients and weston, the .deb, clang's fuzzer, and the checks of the
# sources.
set(KESTRIVAL_TEST_FOLDERS loop timing render screens field robust art desktop fuzz source package)
set(KESTRIVAL_TEST_HAS_PROCESSES ON)
set(KESTRIVAL_TEST_HAS_READ_INTERPOSER ON)
set(KESTRIVAL_TEST_HAS_VALGRIND ON)
