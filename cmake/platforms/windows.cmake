# The Windows build: cross-compiled with Debian's mingw-w64
# (cmake/toolchain-mingw-w64-x86_64.cmake) against the libraries that
# cmake/deps builds, packed into the zip by scripts/package-windows, its
# tests run under Wine.

include("${CMAKE_CURRENT_LIST_DIR}/desktop.cmake")

set(KESTRIVAL_PLATFORM_FOLDERS windows desktop)
set(KESTRIVAL_PLATFORM_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/windows/PlatformSetup.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/MainLoop.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/windows/FileAccess.cpp)
# The graphical entry point, built into each program rather than the library.
set(_kestrival_winmain ${PROJECT_SOURCE_DIR}/src/platform/windows/WinMain.cpp)

# The sizes of the exe's icon, all in one .ico: the desktop's, up to the
# 256 pixels an .ico holds at most.
set(KESTRIVAL_WINDOWS_ICON_SIZES 16 32 48 64 128 256)

# The floor, and the file-call benchmark, are built beside the game (not in
# the zip) to measure it under Wine.
set(KESTRIVAL_PLATFORM_BENCH_PROGRAMS Floor FileCalls)

# A graphical program: no console window opens beside it. GAME: with the
# exe's icon and version information.
function(kestrival_platform_program target)
  cmake_parse_arguments(PARSE_ARGV 1 _program "GAME" "" "")
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE ${_kestrival_winmain})
  if(_program_GAME)
    target_link_libraries(${target} PRIVATE kestrival_resources)
  endif()
endfunction()

macro(kestrival_platform_game)
  # The zip's README.txt (scripts/package-windows packs it), with Windows'
  # line ends and the project's version.
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in"
                 "${CMAKE_BINARY_DIR}/packaging/windows/README.txt" @ONLY NEWLINE_STYLE CRLF)

  # The .ico, packed from the drawn icons by the art tool's make_ico, which
  # runs on the build machine: where the pictures are the native build's
  # (KESTRIVAL_ASSETS_FROM), so is make_ico.
  set(KESTRIVAL_ICON_ICO "${KESTRIVAL_ICON_DIR}/kestrival.ico")
  kestrival_icon_files(_kestrival_ico_pictures ${KESTRIVAL_WINDOWS_ICON_SIZES})
  set(_kestrival_make_ico make_ico)
  if(KESTRIVAL_ASSETS_FROM)
    set(_kestrival_make_ico "${KESTRIVAL_ASSETS_FROM}/make_ico")
    if(NOT EXISTS "${_kestrival_make_ico}")
      message(FATAL_ERROR "${KESTRIVAL_ASSETS_FROM} holds no make_ico: build its target make_ico")
    endif()
  endif()
  add_custom_command(
    OUTPUT "${KESTRIVAL_ICON_ICO}"
    COMMAND ${_kestrival_make_ico} "${KESTRIVAL_ICON_ICO}" ${_kestrival_ico_pictures}
    DEPENDS ${_kestrival_make_ico} ${_kestrival_ico_pictures}
    COMMENT "Packing icons/kestrival.ico"
    VERBATIM)
  add_custom_target(kestrival_windows_icon ALL DEPENDS "${KESTRIVAL_ICON_ICO}")
  add_dependencies(kestrival_windows_icon kestrival_assets)

  # The exe's icon and version information (packaging/windows/kestrival.rc.in).
  # The game names the icon group's id to SDL, which gives it to the window.
  enable_language(RC)
  set(KESTRIVAL_ICON_RESOURCE 1)
  file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" KESTRIVAL_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT KESTRIVAL_RC_COPYRIGHT)
    message(FATAL_ERROR "LICENSE has no line starting with \"Copyright \" for the exe's version information")
  endif()
  # A quote in a resource string is written twice.
  string(REPLACE "\"" "\"\"" KESTRIVAL_RC_COPYRIGHT "${KESTRIVAL_RC_COPYRIGHT}")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/kestrival.rc.in" "${CMAKE_BINARY_DIR}/kestrival.rc" @ONLY)
  # In a library of its own, whose compile options are reset: the C++
  # warnings the top level asks for mean nothing to windres.
  add_library(kestrival_resources OBJECT "${CMAKE_BINARY_DIR}/kestrival.rc")
  set_target_properties(kestrival_resources PROPERTIES COMPILE_OPTIONS "")
  set_source_files_properties("${CMAKE_BINARY_DIR}/kestrival.rc" PROPERTIES OBJECT_DEPENDS "${KESTRIVAL_ICON_ICO}")
  add_dependencies(kestrival_resources kestrival_windows_icon)
  kestrival_platform_program(kestrival GAME)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/windows/PlatformSetup.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS KESTRIVAL_ICON_RESOURCE="${KESTRIVAL_ICON_RESOURCE}")

  # The DLLs beside the programs, as in the zip, so the game and the tests run
  # from the build folder (under Wine too). SDL2_ttf's FreeType is no target
  # of this build, so the whole bin/ of the libraries' prefix is copied.
  get_target_property(_kestrival_sdl_dll SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
  if(NOT _kestrival_sdl_dll)
    get_target_property(_kestrival_sdl_dll SDL2::SDL2 LOCATION)
  endif()
  get_filename_component(KESTRIVAL_DLL_DIR "${_kestrival_sdl_dll}" DIRECTORY)
  file(GLOB _kestrival_dlls "${KESTRIVAL_DLL_DIR}/*.dll")
  file(COPY ${_kestrival_dlls} DESTINATION "${CMAKE_BINARY_DIR}")
endmacro()

# The tests of the Windows build: the headless ones, cross-built and run
# under Wine, and the zip's own under Wine in a virtual display
# (tests/wine/).
set(KESTRIVAL_TEST_FOLDERS loop timing render screens field robust wine)
set(KESTRIVAL_TEST_BUILDS_GTEST ON)
# Every test of this build carries the label windows. Set on the top folder,
# before the folders below it are made: set on tests/ alone, ctest leaves it
# off the tests that GoogleTest lists as they run.
set_property(DIRECTORY APPEND PROPERTY LABELS windows)

macro(kestrival_platform_tests)
  # The tests make scratch folders with mkdtemp and mkdir(path, mode), which
  # Windows lacks; they, and GoogleTest with them, get them from a small
  # header.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/windows/PosixShim.h>")
endmacro()
