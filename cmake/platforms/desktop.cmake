# What the desktop platforms (Linux, Windows) share: the game in a window of
# its own, run in a plain loop that waits out each frame
# (src/platform/desktop/), against SDL's shared libraries. Included by their
# platform files.

include_guard(GLOBAL)

# Debian ships CMake config files for all three, as does the Windows
# libraries' prefix; pkg-config is the fallback for systems that only have
# .pc files.
find_package(SDL2 CONFIG QUIET)
find_package(SDL2_image CONFIG QUIET) # no version: Debian 12's version file is broken
find_package(SDL2_ttf CONFIG QUIET)
# The game calls nothing of SDL2_image (libspng decodes its pictures): only
# the tests and benchmarks that read pictures with it link it.
if(TARGET SDL2::SDL2 AND TARGET SDL2_image::SDL2_image AND TARGET SDL2_ttf::SDL2_ttf)
  set(KESTRIVAL_SDL_LIBS SDL2_ttf::SDL2_ttf SDL2::SDL2)
  set(KESTRIVAL_SDL_IMAGE_LIBS SDL2_image::SDL2_image)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
  pkg_check_modules(SDL_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
  set(KESTRIVAL_SDL_LIBS PkgConfig::SDL)
  set(KESTRIVAL_SDL_IMAGE_LIBS PkgConfig::SDL_IMAGE)
endif()

# libspng decodes every picture. Debian ships only its pkg-config file; a
# prefix built from libspng's own sources (the Windows libraries') has its
# CMake config.
find_package(SPNG CONFIG QUIET)
if(TARGET spng::spng)
  set(KESTRIVAL_PNG_LIBS spng::spng)
elseif(TARGET spng::spng_static)
  set(KESTRIVAL_PNG_LIBS spng::spng_static)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  set(KESTRIVAL_PNG_LIBS PkgConfig::SPNG)
endif()
