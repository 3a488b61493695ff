# What only the Windows build needs. Included by the top level when the
# target is Windows (the mingw-w64 toolchain file, with the libraries that
# cmake/deps builds).

# A graphical program: no console window opens beside the game.
set_target_properties(kestrival PROPERTIES WIN32_EXECUTABLE ON)
target_sources(kestrival PRIVATE ${KESTRIVAL_WINMAIN_SOURCE})

# The exe's icon and version information (packaging/windows/kestrival.rc.in).
# The game names the icon group's id to SDL, which gives it to the window.
enable_language(RC)
set(KESTRIVAL_ICON_RESOURCE 1)
if(KESTRIVAL_ASSETS_FROM AND NOT EXISTS "${KESTRIVAL_ASSETS_FROM}/icons/kestrival.ico")
  message(FATAL_ERROR "${KESTRIVAL_ASSETS_FROM} holds no icons/kestrival.ico: build its target kestrival_assets")
endif()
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
add_dependencies(kestrival_resources kestrival_assets)
target_link_libraries(kestrival PRIVATE kestrival_resources)
set_property(SOURCE src/platform/windows/PlatformSetup.cpp APPEND PROPERTY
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

# Every test of this build carries the label windows.
set_property(DIRECTORY APPEND PROPERTY LABELS windows)

# The tests make scratch folders with mkdtemp and mkdir(path, mode), which
# Windows lacks; the targets made after this point (the tests) get them from
# a small header.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/windows/PosixShim.h>")
