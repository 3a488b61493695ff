# Debian's Emscripten toolchain (package emscripten), as the browser build's
# libraries are configured with it. Each configure check is a small project
# of its own that reads the toolchain again, and Debian's asks emcc for its
# version twice each time (SDL2 alone makes some 150 checks): the versions
# the first read found are handed on to every check instead. The checks'
# results are the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_C_COMPILER_VERSION EMSCRIPTEN_VERSION)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
