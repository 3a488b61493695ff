# Picks the platform this build is for and includes its file,
# cmake/platforms/<platform>.cmake. The rest of the build asks the variables
# and hooks below, never the toolchain's WIN32, EMSCRIPTEN, CMAKE_SYSTEM_NAME
# or CMAKE_CROSSCOMPILING (tests/source/check-platform-branches.sh holds
# cmake/, tests/ and bench/ to it).
#
# What a platform file sets:
#   KESTRIVAL_PLATFORM                linux, windows or web (set here, from the toolchain)
#   KESTRIVAL_PLATFORM_FOLDERS        the folders of src/platform/ it takes files from: its
#                                     own and those of the groups it belongs to
#   KESTRIVAL_PLATFORM_SOURCES        those files, built into kestrival_core (the files of
#                                     src/platform/ itself, which every platform takes,
#                                     the top level lists)
#   KESTRIVAL_SDL_LIBS                SDL2 and SDL2_ttf (and SDL2_image where the game
#                                     still links it) as it links them
#   KESTRIVAL_SDL_IMAGE_LIBS          SDL2_image, for the tests and benchmarks that read
#                                     pictures with it; may be empty when
#                                     KESTRIVAL_SDL_LIBS has it
#   KESTRIVAL_PNG_LIBS                libspng as it links it
#   KESTRIVAL_PROGRAMS_ARE_PAGES      whether a program is built as a web page
#   KESTRIVAL_HARDEN_BY_DEFAULT       whether an optimised build without sanitizers has
#                                     Debian's hardening unless told otherwise
#                                     (KESTRIVAL_HARDEN, cmake/Install.cmake)
#   KESTRIVAL_PLATFORM_BENCH_PROGRAMS the measuring programs of bench/ (bench/<name>.cmake)
#                                     it builds beside the game, benchmarks on or off
#   KESTRIVAL_TEST_FOLDERS            the folders of tests/ its build runs, in order
#   KESTRIVAL_TEST_BUILDS_GTEST       whether the tests build GoogleTest from its sources
#                                     with the build's compiler (a cross build, whose
#                                     tests CTest runs through CMAKE_CROSSCOMPILING_EMULATOR)
#   KESTRIVAL_TEST_HAS_THREADS        whether a test program may start threads
#   KESTRIVAL_TEST_HAS_PROCESSES      whether a test may start the game as a process of
#                                     its own and signal it (posix_spawn, waitpid, kill)
#   KESTRIVAL_TEST_HAS_READ_INTERPOSER whether a test program's own read() comes before
#                                     the C library's
#   KESTRIVAL_TEST_HAS_VALGRIND       whether valgrind can run its programs
# and, in a variable of its own, the icon sizes it ships in its own format
# (KESTRIVAL_LINUX_ICON_SIZES, KESTRIVAL_WINDOWS_ICON_SIZES,
# KESTRIVAL_WEB_ICON_SIZES), of those cmake/Assets.cmake draws.
#
# The hooks it may define (here they do nothing):
#   kestrival_platform_game()         the game's program, once the target kestrival
#                                     exists: its entry point, resources and packaging
#   kestrival_platform_program(TARGET [GAME])
#                                     another program with the game's window (the floor,
#                                     a planted copy of the game); GAME: with the game's
#                                     own resources too
#   kestrival_platform_tests()        first thing in tests/: what every test program of
#                                     the platform gets
#   kestrival_platform_gtest(TARGET LABELS_VAR FILTER_VAR)
#                                     one GoogleTest program: its link options, and in
#                                     LABELS_VAR and FILTER_VAR the arguments of
#                                     gtest_discover_tests for its labels and filter

include_guard(GLOBAL)

if(EMSCRIPTEN)
  set(KESTRIVAL_PLATFORM web)
elseif(WIN32)
  set(KESTRIVAL_PLATFORM windows)
else()
  set(KESTRIVAL_PLATFORM linux)
endif()

macro(kestrival_platform_game)
endmacro()
function(kestrival_platform_program target)
endfunction()
macro(kestrival_platform_tests)
endmacro()
function(kestrival_platform_gtest target labels_var filter_var)
endfunction()
function(kestrival_platform_test_tool target)
endfunction()

set(KESTRIVAL_PROGRAMS_ARE_PAGES OFF)
set(KESTRIVAL_PLATFORM_BENCH_PROGRAMS "")
set(KESTRIVAL_HARDEN_BY_DEFAULT OFF)
set(KESTRIVAL_TEST_BUILDS_GTEST OFF)
set(KESTRIVAL_TEST_HAS_THREADS ON)
set(KESTRIVAL_TEST_HAS_PROCESSES OFF)
set(KESTRIVAL_TEST_HAS_READ_INTERPOSER OFF)
set(KESTRIVAL_TEST_HAS_VALGRIND OFF)

include("${CMAKE_CURRENT_LIST_DIR}/platforms/${KESTRIVAL_PLATFORM}.cmake")

# A platform takes files only from the folders it names, so a folder's name
# tells which platforms build what is in it (docs/architecture.md).
foreach(_source IN LISTS KESTRIVAL_PLATFORM_SOURCES)
  file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}/src/platform" "${_source}")
  get_filename_component(_folder "${_relative}" DIRECTORY)
  if(NOT _folder STREQUAL "" AND NOT _folder IN_LIST KESTRIVAL_PLATFORM_FOLDERS)
    message(FATAL_ERROR "the ${KESTRIVAL_PLATFORM} build takes ${_source}, "
                        "outside its folders of src/platform/ (${KESTRIVAL_PLATFORM_FOLDERS})")
  endif()
endforeach()
unset(_source)
unset(_relative)
unset(_folder)
