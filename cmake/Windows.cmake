# What only the Windows build needs. Included by the top level when the
# target is Windows (the mingw-w64 toolchain file, with the libraries that
# cmake/deps builds).

# A graphical program: no console window opens beside the game.
set_target_properties(kestrival PROPERTIES WIN32_EXECUTABLE ON)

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
