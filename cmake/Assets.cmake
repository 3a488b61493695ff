# Kestrival's pictures and font.
#
# Builds the art tool (make_art) and the target kestrival_assets, which makes
#   every picture of art/pictures.table (res/*.png, icons/<size>/kestrival.png)
#   ${CMAKE_BINARY_DIR}/res/font.ttf
# from the text sources in art/ and a font from a Debian package, and writes
# the table into PictureTable.h. Each picture is made again when its source
# or the tool changes.
#
# Variables for the rest of the build, READMEs and packaging:
#   KESTRIVAL_ART_TOOL          target name of the art tool (make_art)
#   KESTRIVAL_ART_DIR           folder of the art sources
#   KESTRIVAL_ART_SOURCES       the art sources the build turns into pictures
#   KESTRIVAL_ASSET_DIR         ${CMAKE_BINARY_DIR}/res, the game's ./res/
#   KESTRIVAL_ASSET_FILES       everything the build puts in there
#   KESTRIVAL_PICTURE_DIR       folder of PictureTable.h (target kestrival_pictures)
#   KESTRIVAL_ICON_DIR          folder of the icon sizes, one subfolder each
#   KESTRIVAL_ICON_SIZES        every size the table draws, in pixels, in its order
#   KESTRIVAL_FONT_SOURCE       the font file that res/font.ttf is made from
#   KESTRIVAL_FONT_SUBSET       whether res/font.ttf is cut down from it
#   KESTRIVAL_FONT_PACKAGE      the Debian package that ships it
#   KESTRIVAL_FONT_LICENSE      its licence, in a few words
#   KESTRIVAL_FONT_LICENSE_FILE the licence text as the package installs it
#
# and kestrival_icon_files(VAR SIZE...), the icon files of those sizes in
# that order, icons/<size>/kestrival.png: each platform file names the sizes
# it ships in its own formats (the Linux icon theme, the Windows .ico, the
# page's icons), and a size the table does not draw stops the configure.

include_guard(GLOBAL)

get_filename_component(KESTRIVAL_ART_DIR "${CMAKE_CURRENT_LIST_DIR}/../art" ABSOLUTE)
get_filename_component(_kestrival_tool_dir "${CMAKE_CURRENT_LIST_DIR}/../tools/arttool" ABSOLUTE)

# SDL2 and SDL2_image: the top level normally found them already.
if(TARGET SDL2::SDL2 AND TARGET SDL2_image::SDL2_image)
  set(_kestrival_art_sdl SDL2_image::SDL2_image SDL2::SDL2)
elseif(DEFINED KESTRIVAL_SDL_LIBS)
  set(_kestrival_art_sdl ${KESTRIVAL_SDL_LIBS})
else()
  if(NOT TARGET SDL2::SDL2)
    find_package(SDL2 REQUIRED)
  endif()
  if(NOT TARGET SDL2_image::SDL2_image)
    find_package(SDL2_image REQUIRED) # no version: Debian 12's version file is broken
  endif()
  # SDL2_image's target does not bring SDL2 along.
  set(_kestrival_art_sdl SDL2_image::SDL2_image SDL2::SDL2)
endif()

# The tool. It runs on the build machine while building, so it is an
# ordinary executable of this build (a cross build would need a native one).
add_library(arttool_core STATIC "${_kestrival_tool_dir}/ArtSource.cpp" "${_kestrival_tool_dir}/IconFile.cpp"
  "${_kestrival_tool_dir}/StoredPng.cpp")
target_include_directories(arttool_core PUBLIC "${_kestrival_tool_dir}")
# zlib stores the image data of the pictures the game decodes every frame.
if(NOT TARGET ZLIB::ZLIB)
  find_package(ZLIB REQUIRED)
endif()
target_link_libraries(arttool_core PUBLIC ${_kestrival_art_sdl} ZLIB::ZLIB)
target_compile_features(arttool_core PUBLIC cxx_std_17)

add_executable(make_art "${_kestrival_tool_dir}/make_art.cpp")
target_link_libraries(make_art PRIVATE arttool_core)
set(KESTRIVAL_ART_TOOL make_art)
# Packs the Windows .ico (cmake/platforms/windows.cmake); a cross build runs
# the native build's.
add_executable(make_ico "${_kestrival_tool_dir}/make_ico.cpp")
target_link_libraries(make_ico PRIVATE arttool_core)

# The font.
set(KESTRIVAL_FONT_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    CACHE FILEPATH "TrueType font copied to res/font.ttf")
set(KESTRIVAL_FONT_PACKAGE "fonts-dejavu-core"
    CACHE STRING "Debian package that provides KESTRIVAL_FONT_SOURCE")
set(KESTRIVAL_FONT_LICENSE "Bitstream Vera Fonts licence (free, DejaVu changes in the public domain)"
    CACHE STRING "Licence of KESTRIVAL_FONT_SOURCE")
set(KESTRIVAL_FONT_LICENSE_FILE "/usr/share/doc/${KESTRIVAL_FONT_PACKAGE}/copyright"
    CACHE FILEPATH "Licence text of KESTRIVAL_FONT_SOURCE")
if(NOT EXISTS "${KESTRIVAL_FONT_SOURCE}")
  message(FATAL_ERROR
    "Kestrival needs the font ${KESTRIVAL_FONT_SOURCE}, which is missing. "
    "Install the Debian package ${KESTRIVAL_FONT_PACKAGE} "
    "(apt-get install ${KESTRIVAL_FONT_PACKAGE}) or point KESTRIVAL_FONT_SOURCE at another TrueType font.")
endif()

# The pictures' table: each row's fields, and the same rows as C++.
set(_kestrival_table "${KESTRIVAL_ART_DIR}/pictures.table")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kestrival_table}")
file(STRINGS "${_kestrival_table}" _kestrival_lines)
set(_kestrival_rows "")
set(KESTRIVAL_ICON_SIZES "")
set(_rows_cpp "")
set(_names_cpp "")
foreach(_line IN LISTS _kestrival_lines)
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(LENGTH _fields _count)
  if(_count EQUAL 5)
    list(GET _fields 0 _source)
    list(GET _fields 1 _scale)
    list(GET _fields 2 _file)
    list(GET _fields 3 _width)
    list(GET _fields 4 _height)
  endif()
  if(NOT _count EQUAL 5 OR NOT "${_scale} ${_width} ${_height}" MATCHES "^[0-9]+ [0-9]+ [0-9]+$")
    message(FATAL_ERROR "art/pictures.table: not a row of source, scale, file, width, height: ${_line}")
  endif()
  list(APPEND _kestrival_rows "${_source}|${_scale}|${_file}")
  string(APPEND _rows_cpp "    {\"${_source}\", ${_scale}, \"${_file}\", ${_width}, ${_height}},\n")
  if(_file MATCHES "^res/([a-z_]+)\\.png$")
    string(APPEND _names_cpp "inline constexpr Picture ${CMAKE_MATCH_1}{\"./${_file}\", ${_width}, ${_height}};\n")
  elseif(_file MATCHES "^icons/([0-9]+)/kestrival\\.png$")
    list(APPEND KESTRIVAL_ICON_SIZES ${CMAKE_MATCH_1})
  endif()
endforeach()
set(KESTRIVAL_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
function(kestrival_icon_files out_var)
  set(_files "")
  foreach(_size IN LISTS ARGN)
    if(NOT _size IN_LIST KESTRIVAL_ICON_SIZES)
      message(FATAL_ERROR "art/pictures.table draws no ${_size} pixel icon, only ${KESTRIVAL_ICON_SIZES}")
    endif()
    list(APPEND _files "${KESTRIVAL_ICON_DIR}/${_size}/kestrival.png")
  endforeach()
  set(${out_var} ${_files} PARENT_SCOPE)
endfunction()
set(KESTRIVAL_PICTURE_DIR "${CMAKE_BINARY_DIR}/pictures")
set(_kestrival_header "// Written by the build from art/pictures.table: change the table, not this.
#pragma once

#include \"assets/Pictures.h\"

// The pictures of res/, by name.
namespace pictures {
${_names_cpp}} // namespace pictures

// Every row of the table, icons included.
inline constexpr PictureRow pictureTable[] = {
${_rows_cpp}};
")
file(CONFIGURE OUTPUT "${KESTRIVAL_PICTURE_DIR}/PictureTable.h" CONTENT "@_kestrival_header@" @ONLY)
# What includes PictureTable.h links this.
add_library(kestrival_pictures INTERFACE)
target_include_directories(kestrival_pictures INTERFACE
  "${KESTRIVAL_PICTURE_DIR}" "${CMAKE_CURRENT_LIST_DIR}/../src")

# The pictures.
set(KESTRIVAL_ASSET_DIR "${CMAKE_BINARY_DIR}/res")
# A cross build cannot run its own art tool, and its pictures should be the
# native ones byte for byte: it copies res/ and icons/ from a native build.
set(KESTRIVAL_ASSETS_FROM "" CACHE PATH
    "Folder holding res/ and icons/ made by a native build, copied instead of drawn")
if(KESTRIVAL_ASSETS_FROM)
  if(NOT EXISTS "${KESTRIVAL_ASSETS_FROM}/res/font.ttf")
    message(FATAL_ERROR "KESTRIVAL_ASSETS_FROM=${KESTRIVAL_ASSETS_FROM} holds no res/ of a native build")
  endif()
  file(GLOB_RECURSE _kestrival_copied LIST_DIRECTORIES false RELATIVE "${KESTRIVAL_ASSETS_FROM}"
       "${KESTRIVAL_ASSETS_FROM}/res/*" "${KESTRIVAL_ASSETS_FROM}/icons/*/kestrival.png")
  set(KESTRIVAL_ART_SOURCES "")
  set(KESTRIVAL_ASSET_FILES "")
  set(_kestrival_copies "")
  foreach(_file IN LISTS _kestrival_copied)
    add_custom_command(
      OUTPUT "${CMAKE_BINARY_DIR}/${_file}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${KESTRIVAL_ASSETS_FROM}/${_file}" "${CMAKE_BINARY_DIR}/${_file}"
      DEPENDS "${KESTRIVAL_ASSETS_FROM}/${_file}"
      COMMENT "Copying ${_file} from the native build"
      VERBATIM)
    list(APPEND _kestrival_copies "${CMAKE_BINARY_DIR}/${_file}")
    if(_file MATCHES "^res/")
      list(APPEND KESTRIVAL_ASSET_FILES "${CMAKE_BINARY_DIR}/${_file}")
    endif()
  endforeach()
  add_custom_target(kestrival_assets ALL DEPENDS ${_kestrival_copies})
  # Only the art tool's own tests still build it.
  set_target_properties(make_art make_ico PROPERTIES EXCLUDE_FROM_ALL ON)
  unset(_file)
  return()
endif()
set(KESTRIVAL_ART_SOURCES "")
set(KESTRIVAL_ASSET_FILES "")
set(_kestrival_drawn "")

# Each row of the table drawn. The icon's sizes are whole-number enlargements
# of one of two hand-drawn grids, so every pixel of the drawing is a square
# block and the pixel look holds at 256 as at 16: icon-16.txt (16 x 16) for
# 16 and 48, icon.txt (32 x 32) for the rest.
foreach(_row IN LISTS _kestrival_rows)
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _scale)
  list(GET _fields 2 _file)
  set(_src "${KESTRIVAL_ART_DIR}/${_name}.txt")
  set(_out "${CMAKE_BINARY_DIR}/${_file}")
  get_filename_component(_dir "${_out}" DIRECTORY)
  set(_art_options "")
  if(NOT _file MATCHES "^res/")
    set(_art_options --scale ${_scale})
  elseif(NOT _scale EQUAL 1)
    message(FATAL_ERROR "art/pictures.table: ${_file} is drawn at its grid's size; the game scales it")
  else()
    # The game inflates these every frame: stored blocks make that a copy.
    set(_art_options --stored)
  endif()
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_dir}"
    COMMAND make_art ${_art_options} "${_src}" "${_out}"
    DEPENDS make_art "${_src}"
    COMMENT "Drawing ${_file}"
    VERBATIM)
  list(APPEND _kestrival_drawn "${_out}")
  if(NOT _src IN_LIST KESTRIVAL_ART_SOURCES)
    list(APPEND KESTRIVAL_ART_SOURCES "${_src}")
  endif()
  if(_file MATCHES "^res/")
    list(APPEND KESTRIVAL_ASSET_FILES "${_out}")
  endif()
endforeach()
unset(_scale)
unset(_art_options)
unset(_dir)
unset(_fields)

# The game opens its font anew for every frame, so the less the font holds,
# the cheaper each frame's text: the build keeps only the printable ASCII
# characters the game draws, without hinting programs or layout tables.
# Without fonttools the whole font is copied; the game looks the same.
option(KESTRIVAL_FONT_SUBSET "Cut res/font.ttf down to printable ASCII (needs pyftsubset)" ON)
find_program(KESTRIVAL_PYFTSUBSET pyftsubset)
if(KESTRIVAL_FONT_SUBSET AND NOT KESTRIVAL_PYFTSUBSET)
  message(WARNING "pyftsubset (Debian package fonttools) is missing: res/font.ttf is the whole font")
  set(KESTRIVAL_FONT_SUBSET OFF)
endif()
if(KESTRIVAL_FONT_SUBSET)
  add_custom_command(
    OUTPUT "${KESTRIVAL_ASSET_DIR}/font.ttf"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_ASSET_DIR}"
    COMMAND "${KESTRIVAL_PYFTSUBSET}" "${KESTRIVAL_FONT_SOURCE}" --unicodes=U+0020-007E
            --no-hinting --layout-features= --drop-tables+=FFTM --output-file=${KESTRIVAL_ASSET_DIR}/font.ttf
    DEPENDS "${KESTRIVAL_FONT_SOURCE}"
    COMMENT "Cutting res/font.ttf from ${KESTRIVAL_FONT_PACKAGE} down to what the game draws"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT "${KESTRIVAL_ASSET_DIR}/font.ttf"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_ASSET_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${KESTRIVAL_FONT_SOURCE}" "${KESTRIVAL_ASSET_DIR}/font.ttf"
    DEPENDS "${KESTRIVAL_FONT_SOURCE}"
    COMMENT "Copying res/font.ttf from ${KESTRIVAL_FONT_PACKAGE}"
    VERBATIM)
endif()
list(APPEND KESTRIVAL_ASSET_FILES "${KESTRIVAL_ASSET_DIR}/font.ttf")

add_custom_target(kestrival_assets ALL
  DEPENDS ${_kestrival_drawn} ${KESTRIVAL_ASSET_FILES}
  SOURCES ${KESTRIVAL_ART_SOURCES})

unset(_src)
unset(_out)
unset(_name)
