# What a distribution reads besides the game: the machine-readable copyright
# file, the changelog and the AppStream metadata, all made at configure time
# from the sources below, so none of them can drift from LICENSE, the font
# or the version.
#
# Sets for Install.cmake and the tests:
#   KESTRIVAL_RELEASE_DATE   day of this version, YYYY-MM-DD
#   KESTRIVAL_COPYRIGHT      the copyright file (DEP-5)
#   KESTRIVAL_CHANGELOG      the changelog, Debian's format, not yet compressed
#   KESTRIVAL_METAINFO       share/metainfo/<id>.metainfo.xml
#
# Needs KESTRIVAL_APP_ID, KESTRIVAL_ICON_NAME, KESTRIVAL_MAINTAINER,
# KESTRIVAL_PACKAGING_BINARY_DIR and the font variables of Assets.cmake.

include_guard(GLOBAL)

# Goes up with PROJECT_VERSION.
set(KESTRIVAL_RELEASE_DATE "2026-12-21")
# Where the project's pages would be published; the metadata's screenshots
# are docs/screenshots/ of the repository below it.
set(KESTRIVAL_HOMEPAGE "https://kestrival.org/" CACHE STRING
    "Home page named in the AppStream metadata; screenshots are looked up under it")

set(_kestrival_meta_src "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(KESTRIVAL_COPYRIGHT "${KESTRIVAL_PACKAGING_BINARY_DIR}/copyright")
set(KESTRIVAL_CHANGELOG "${KESTRIVAL_PACKAGING_BINARY_DIR}/changelog")
set(KESTRIVAL_METAINFO "${KESTRIVAL_PACKAGING_BINARY_DIR}/${KESTRIVAL_APP_ID}.metainfo.xml")

# _kestrival_dep5_text(TEXT OUT_VAR): TEXT as the body of a DEP-5 field:
# every line indented by one space, blank lines as " .".
function(_kestrival_dep5_text text out_var)
  # Worked on the whole text: a list of lines would break at semicolons.
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REPLACE "\n" "\n " text "\n${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n $" "\n ." text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The project's licence: LICENSE without its copyright line.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../LICENSE" _licence)
string(REGEX REPLACE "^Copyright[^\n]*\n+" "" _licence "${_licence}")
_kestrival_dep5_text("${_licence}" KESTRIVAL_ZLIB_TEXT)

# The font's: fonts-dejavu-core's copyright file is DEP-5 already, so its
# first paragraph (the fonts) is taken whole; another font's licence text is
# quoted as it stands.
if(NOT EXISTS "${KESTRIVAL_FONT_LICENSE_FILE}" OR IS_DIRECTORY "${KESTRIVAL_FONT_LICENSE_FILE}")
  # A leading space keeps CMake from breaking the line.
  message(FATAL_ERROR " The font's licence text ${KESTRIVAL_FONT_LICENSE_FILE} is missing: "
                      "set KESTRIVAL_FONT_LICENSE_FILE to the file that holds it")
endif()
file(READ "${KESTRIVAL_FONT_LICENSE_FILE}" _font)
string(REGEX REPLACE "[ \t]+\n" "\n" _font "${_font}")
if(_font MATCHES "(^|\n)Files: \\*\n(Copyright: [^\n]*(\n [^\n]*)*)\n(License: ([^\n]*)(\n [^\n]*)*)")
  set(KESTRIVAL_FONT_COPYRIGHT_FIELD "${CMAKE_MATCH_2}")
  set(KESTRIVAL_FONT_LICENSE_FIELD "${CMAKE_MATCH_4}")
else()
  _kestrival_dep5_text("${_font}" _font_body)
  set(KESTRIVAL_FONT_COPYRIGHT_FIELD "Copyright: see the licence text")
  set(KESTRIVAL_FONT_LICENSE_FIELD "License: other${_font_body}")
endif()
configure_file("${_kestrival_meta_src}/copyright.in" "${KESTRIVAL_COPYRIGHT}" @ONLY)

# The changelog's date line wants the weekday, which string(TIMESTAMP) gives
# for a moment set through SOURCE_DATE_EPOCH: days since 1970 from the
# civil date (proleptic Gregorian calendar, years from 1970 on).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${KESTRIVAL_RELEASE_DATE}")
if(NOT _)
  message(FATAL_ERROR "KESTRIVAL_RELEASE_DATE must read YYYY-MM-DD, not '${KESTRIVAL_RELEASE_DATE}'")
endif()
math(EXPR _y "${CMAKE_MATCH_1}")
math(EXPR _m "1${CMAKE_MATCH_2} - 100")
math(EXPR _d "1${CMAKE_MATCH_3} - 100")
if(_m LESS_EQUAL 2)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _yoe "${_y} - ${_era} * 400")
if(_m GREATER 2)
  math(EXPR _mp "${_m} - 3")
else()
  math(EXPR _mp "${_m} + 9")
endif()
math(EXPR _doy "(153 * ${_mp} + 2) / 5 + ${_d} - 1")
math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
math(EXPR _days "${_era} * 146097 + ${_doe} - 719468")
math(EXPR _epoch "${_days} * 86400")
set(_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
string(TIMESTAMP KESTRIVAL_RELEASE_DATE_CHANGELOG "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP _check "%Y-%m-%d" UTC)
if(DEFINED _saved_epoch AND NOT _saved_epoch STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${_saved_epoch}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
if(NOT _check STREQUAL KESTRIVAL_RELEASE_DATE)
  message(FATAL_ERROR "Working out the day of ${KESTRIVAL_RELEASE_DATE} gave ${_check}")
endif()
configure_file("${_kestrival_meta_src}/changelog.in" "${KESTRIVAL_CHANGELOG}" @ONLY)

configure_file("${_kestrival_meta_src}/metainfo.xml.in" "${KESTRIVAL_METAINFO}" @ONLY)

foreach(_v _licence _font _font_body _ _y _m _d _era _yoe _mp _doy _doe _days _epoch _saved_epoch _check)
  unset(${_v})
endforeach()
