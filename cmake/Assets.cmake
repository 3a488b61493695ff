# Kestrival's pictures and font.
#
# Builds the art tool (make_art) and the target kestrival_assets, which makes
#   ${CMAKE_BINARY_DIR}/res/{background,player,opponent,heart,damage,logo}.png
#   ${CMAKE_BINARY_DIR}/res/font.ttf
#   ${CMAKE_BINARY_DIR}/icons/<size>/kestrival.png   (16, 32, 48, 64, 128, 256)
#   ${CMAKE_BINARY_DIR}/icons/kestrival.ico          (all of them, for Windows)
# from the text sources in art/ and a font from a Debian package. Each picture
# is made again when its source or the tool changes.
#
# Variables for the rest of the build, READMEs and packaging:
#   KESTRIVAL_ART_TOOL          target name of the art tool (make_art)
#   KESTRIVAL_ART_DIR           folder of the art sources
#   KESTRIVAL_ART_SOURCES       the art sources the build turns into pictures
#   KESTRIVAL_ASSET_DIR         ${CMAKE_BINARY_DIR}/res, the game's ./res/
#   KESTRIVAL_ASSET_FILES       everything the build puts in there
#   KESTRIVAL_ICON_DIR          folder of the icon sizes, one subfolder each
#   KESTRIVAL_ICON_SIZES        the sizes drawn, in pixels
#   KESTRIVAL_ICON_FILES        the icons, in the order of KESTRIVAL_ICON_SIZES
#   KESTRIVAL_ICON_FILE         the 32-pixel one, where one icon is wanted
#   KESTRIVAL_ICON_ICO          the Windows icon file holding every size
#   KESTRIVAL_WEB_ICON_SIZES    the larger sizes the page's manifest names (192, 512)
#   KESTRIVAL_WEB_ICON_FILES    those icons, icons/<size>/kestrival.png, in that order
#   KESTRIVAL_FONT_SOURCE       the font file that res/font.ttf is made from
#   KESTRIVAL_FONT_SUBSET       whether res/font.ttf is cut down from it
#   KESTRIVAL_FONT_PACKAGE      the Debian package that ships it
#   KESTRIVAL_FONT_LICENSE      its licence, in a few words
#   KESTRIVAL_FONT_LICENSE_FILE the licence text as the package installs it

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
add_library(arttool_core STATIC "${_kestrival_tool_dir}/ArtSource.cpp" "${_kestrival_tool_dir}/IconFile.cpp")
target_include_directories(arttool_core PUBLIC "${_kestrival_tool_dir}")
target_link_libraries(arttool_core PUBLIC ${_kestrival_art_sdl})
target_compile_features(arttool_core PUBLIC cxx_std_17)

add_executable(make_art "${_kestrival_tool_dir}/make_art.cpp")
target_link_libraries(make_art PRIVATE arttool_core)
set(KESTRIVAL_ART_TOOL make_art)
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
       "${KESTRIVAL_ASSETS_FROM}/res/*" "${KESTRIVAL_ASSETS_FROM}/icons/*")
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
  set(KESTRIVAL_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
  set(KESTRIVAL_ICON_SIZES 16 32 48 64 128 256)
  set(KESTRIVAL_ICON_FILES "")
  foreach(_size IN LISTS KESTRIVAL_ICON_SIZES)
    list(APPEND KESTRIVAL_ICON_FILES "${KESTRIVAL_ICON_DIR}/${_size}/kestrival.png")
  endforeach()
  set(KESTRIVAL_ICON_FILE "${KESTRIVAL_ICON_DIR}/32/kestrival.png")
  set(KESTRIVAL_ICON_ICO "${KESTRIVAL_ICON_DIR}/kestrival.ico")
  set(KESTRIVAL_WEB_ICON_SIZES 192 512)
  set(KESTRIVAL_WEB_ICON_FILES "")
  foreach(_size IN LISTS KESTRIVAL_WEB_ICON_SIZES)
    list(APPEND KESTRIVAL_WEB_ICON_FILES "${KESTRIVAL_ICON_DIR}/${_size}/kestrival.png")
  endforeach()
  add_custom_target(kestrival_assets ALL DEPENDS ${_kestrival_copies})
  # Only the art tool's own tests still build it.
  set_target_properties(make_art make_ico PROPERTIES EXCLUDE_FROM_ALL ON)
  unset(_file)
  unset(_size)
  return()
endif()
set(_kestrival_pictures background player opponent heart damage logo)

set(KESTRIVAL_ART_SOURCES "")
set(KESTRIVAL_ASSET_FILES "")

foreach(_name IN LISTS _kestrival_pictures)
  set(_src "${KESTRIVAL_ART_DIR}/${_name}.txt")
  set(_out "${KESTRIVAL_ASSET_DIR}/${_name}.png")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_ASSET_DIR}"
    COMMAND make_art "${_src}" "${_out}"
    DEPENDS make_art "${_src}"
    COMMENT "Drawing res/${_name}.png"
    VERBATIM)
  list(APPEND KESTRIVAL_ART_SOURCES "${_src}")
  list(APPEND KESTRIVAL_ASSET_FILES "${_out}")
endforeach()

# The application icon at every size the icon theme asks for. Each size is
# one of two hand-drawn grids scaled by a whole number, so every pixel of
# the drawing is a square block and the pixel look holds at 256 as at 16:
# icon-16.txt (16 x 16) for 16 and 48, icon.txt (32 x 32) for the rest.
set(KESTRIVAL_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(KESTRIVAL_ICON_SIZES 16 32 48 64 128 256)
set(KESTRIVAL_ICON_FILES "")
foreach(_size IN LISTS KESTRIVAL_ICON_SIZES)
  if(_size EQUAL 16 OR _size EQUAL 48)
    set(_src "${KESTRIVAL_ART_DIR}/icon-16.txt")
    math(EXPR _scale "${_size} / 16")
  else()
    set(_src "${KESTRIVAL_ART_DIR}/icon.txt")
    math(EXPR _scale "${_size} / 32")
  endif()
  set(_out "${KESTRIVAL_ICON_DIR}/${_size}/kestrival.png")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_ICON_DIR}/${_size}"
    COMMAND make_art --scale ${_scale} "${_src}" "${_out}"
    DEPENDS make_art "${_src}"
    COMMENT "Drawing icons/${_size}/kestrival.png"
    VERBATIM)
  list(APPEND KESTRIVAL_ICON_FILES "${_out}")
endforeach()
# The one size that stands for the icon where only one is wanted.
set(KESTRIVAL_ICON_FILE "${KESTRIVAL_ICON_DIR}/32/kestrival.png")
# Windows keeps all sizes in one file, which the exe carries.
set(KESTRIVAL_ICON_ICO "${KESTRIVAL_ICON_DIR}/kestrival.ico")
add_custom_command(
  OUTPUT "${KESTRIVAL_ICON_ICO}"
  COMMAND make_ico "${KESTRIVAL_ICON_ICO}" ${KESTRIVAL_ICON_FILES}
  DEPENDS make_ico ${KESTRIVAL_ICON_FILES}
  COMMENT "Packing icons/kestrival.ico"
  VERBATIM)
# The page's manifest names two larger sizes an installed page is shown at,
# drawn from the same 32-pixel grid (6x and 16x); the desktop takes none.
set(KESTRIVAL_WEB_ICON_SIZES 192 512)
set(KESTRIVAL_WEB_ICON_FILES "")
foreach(_size IN LISTS KESTRIVAL_WEB_ICON_SIZES)
  math(EXPR _scale "${_size} / 32")
  set(_out "${KESTRIVAL_ICON_DIR}/${_size}/kestrival.png")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KESTRIVAL_ICON_DIR}/${_size}"
    COMMAND make_art --scale ${_scale} "${KESTRIVAL_ART_DIR}/icon.txt" "${_out}"
    DEPENDS make_art "${KESTRIVAL_ART_DIR}/icon.txt"
    COMMENT "Drawing icons/${_size}/kestrival.png for the page"
    VERBATIM)
  list(APPEND KESTRIVAL_WEB_ICON_FILES "${_out}")
endforeach()
list(APPEND KESTRIVAL_ART_SOURCES "${KESTRIVAL_ART_DIR}/icon.txt" "${KESTRIVAL_ART_DIR}/icon-16.txt")
unset(_scale)
unset(_size)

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
  DEPENDS ${KESTRIVAL_ASSET_FILES} ${KESTRIVAL_ICON_FILES} ${KESTRIVAL_WEB_ICON_FILES} "${KESTRIVAL_ICON_ICO}"
  SOURCES ${KESTRIVAL_ART_SOURCES})

unset(_src)
unset(_out)
unset(_name)
