# Cuts a copy of FreeType's sources down to what the page's text needs: the
# TrueType driver with its SFNT tables and the monochrome rasterizer (solid
# text is drawn one bit a pixel), unhinted outlines and the format 4 and 12
# character maps. Every other font format, the hinting modules and bytecode
# interpreter, the other renderers and the compressed-font readers are left
# out, so the linker has nothing of them to keep.
#
#   cmake -DSOURCE=<freetype source copy> -P freetype-truetype-only.cmake
#
# It rewrites the copy's include/freetype/config/ftmodule.h (the modules the
# library registers) and switches options off in ftoption.h, which FreeType's
# CMake then turns into the ftoption.h it builds with and installs. An option
# that is no longer where it was stops the build, so a newer FreeType is
# looked at before it is cut.

if(NOT SOURCE OR NOT EXISTS "${SOURCE}/include/freetype/config/ftoption.h")
  message(FATAL_ERROR "freetype-truetype-only: SOURCE must name a FreeType source tree")
endif()
set(_config "${SOURCE}/include/freetype/config")

file(WRITE "${_config}/ftmodule.h"
  "/* Written by Kestrival's library build: TrueType outlines, drawn one bit a pixel. */\n"
  "FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\n"
  "FT_USE_MODULE( FT_Module_Class, sfnt_module_class )\n"
  "FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )\n")

set(_off
  # The FREETYPE_PROPERTIES variable, and the LCD filters of the smooth renderer.
  FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES
  FT_CONFIG_OPTION_SUBPIXEL_RENDERING
  # Compressed fonts (.gz, .Z, WOFF) and the other ways of finding a face.
  FT_CONFIG_OPTION_USE_LZW
  FT_CONFIG_OPTION_USE_ZLIB
  FT_CONFIG_OPTION_MAC_FONTS
  FT_CONFIG_OPTION_INCREMENTAL
  # Glyph names, colour and bitmap glyphs, variable fonts.
  FT_CONFIG_OPTION_POSTSCRIPT_NAMES
  FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
  FT_CONFIG_OPTION_SVG
  TT_CONFIG_OPTION_EMBEDDED_BITMAPS
  TT_CONFIG_OPTION_COLOR_LAYERS
  TT_CONFIG_OPTION_POSTSCRIPT_NAMES
  TT_CONFIG_OPTION_SFNT_NAMES
  TT_CONFIG_OPTION_GX_VAR_SUPPORT
  TT_CONFIG_OPTION_BDF
  # The game draws its text unhinted.
  TT_CONFIG_OPTION_BYTECODE_INTERPRETER
  TT_CONFIG_OPTION_SUBPIXEL_HINTING
  # Character maps other than the two that Unicode fonts use.
  TT_CONFIG_CMAP_FORMAT_0
  TT_CONFIG_CMAP_FORMAT_2
  TT_CONFIG_CMAP_FORMAT_6
  TT_CONFIG_CMAP_FORMAT_8
  TT_CONFIG_CMAP_FORMAT_10
  TT_CONFIG_CMAP_FORMAT_13
  TT_CONFIG_CMAP_FORMAT_14)

file(READ "${_config}/ftoption.h" _options)
foreach(_name IN LISTS _off)
  set(_line "\n#define ${_name}[ \t]*[0-9]*[ \t]*\n")
  if(NOT _options MATCHES "${_line}")
    message(FATAL_ERROR "freetype-truetype-only: ftoption.h no longer defines ${_name} on a line of its own")
  endif()
  string(REGEX REPLACE "${_line}" "\n/* #define ${_name} (off for Kestrival's page) */\n" _options "${_options}")
endforeach()
file(WRITE "${_config}/ftoption.h" "${_options}")
