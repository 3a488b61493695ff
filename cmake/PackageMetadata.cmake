# What a distribution reads besides the game: the machine-readable copyright
# file, the changelog and the AppStream metadata, all made at configure time
# from the sources below, so none of them can drift from LICENSE, the font
# or the version.
#
# Sets for Install.cmake and the tests:
#   KESTRIVAL_RELEASE_DATE   day of this version, YYYY-MM-DD (the changelog's)
#   KESTRIVAL_RELEASE_EPOCH  midnight UTC of that day, in seconds from 1970
#   KESTRIVAL_COPYRIGHT      the copyright file (DEP-5)
#   KESTRIVAL_CHANGELOG      the changelog, Debian's format, not yet compressed
#   KESTRIVAL_METAINFO       share/metainfo/<id>.metainfo.xml
#
# Needs KESTRIVAL_APP_ID, KESTRIVAL_ICON_NAME, KESTRIVAL_MAINTAINER,
# KESTRIVAL_PACKAGING_BINARY_DIR and the font variables of Assets.cmake.

include_guard(GLOBAL)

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

# The changelog is written by hand in packaging/changelog.in, newest entry
# first, in Debian's format except for the date line, which gives only the
# day (" -- @KESTRIVAL_MAINTAINER@  YYYY-MM-DD"): the weekday and time are
# filled in here, so they cannot be wrong. The top entry must be this
# version's: a release has its notes. Its day is the release date, and every
# entry is a release in the AppStream metadata.

# _kestrival_day_epoch(YYYY-MM-DD OUT_VAR): seconds from 1970 to midnight UTC
# of that day (days from the civil date, proleptic Gregorian calendar).
function(_kestrival_day_epoch day out_var)
  if(NOT day MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "A changelog date must read YYYY-MM-DD, not '${day}'")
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
  set(${out_var} "${_epoch}" PARENT_SCOPE)
endfunction()

# _kestrival_day_rfc2822(EPOCH OUT_VAR): the changelog's form of that moment,
# which string(TIMESTAMP) gives for a time set through SOURCE_DATE_EPOCH; it
# must give back the day the entry named, or the day was not a real one.
function(_kestrival_day_rfc2822 day epoch out_var)
  set(_saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP _rfc "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP _check "%Y-%m-%d" UTC)
  if(_saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${_saved}")
  endif()
  if(NOT _check STREQUAL day)
    message(FATAL_ERROR "The changelog's day ${day} is not a real day (it reads as ${_check})")
  endif()
  set(${out_var} "${_rfc}" PARENT_SCOPE)
endfunction()

# _kestrival_xml(TEXT OUT_VAR): TEXT with XML's special characters escaped.
function(_kestrival_xml text out_var)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(KESTRIVAL_CHANGELOG_SOURCE "${_kestrival_meta_src}/changelog.in")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KESTRIVAL_CHANGELOG_SOURCE}")
file(READ "${KESTRIVAL_CHANGELOG_SOURCE}" _rest)
# Worked on as one text; a semicolon would split it as a list.
string(REPLACE ";" "@_KESTRIVAL_SEMICOLON@" _rest "${_rest}")
string(REGEX REPLACE "^\n+" "" _rest "${_rest}")
set(_changelog "")
set(KESTRIVAL_APPSTREAM_RELEASES "")
set(KESTRIVAL_RELEASE_DATE "")
while(NOT _rest STREQUAL "")
  if(NOT _rest MATCHES "^kestrival \\(([^)\n]+)\\) [^\n]*\n")
    string(REGEX MATCH "^[^\n]*" _line "${_rest}")
    message(FATAL_ERROR "${KESTRIVAL_CHANGELOG_SOURCE}: expected an entry's first line "
                        "'kestrival (VERSION) unstable; urgency=medium', not '${_line}'")
  endif()
  set(_version "${CMAKE_MATCH_1}")
  string(FIND "${_rest}" "\n -- " _at)
  if(_at LESS 0)
    message(FATAL_ERROR "${KESTRIVAL_CHANGELOG_SOURCE}: the entry of ${_version} has no ' -- ' line")
  endif()
  string(SUBSTRING "${_rest}" 0 ${_at} _entry)
  string(SUBSTRING "${_rest}" ${_at} -1 _rest)
  if(NOT _rest MATCHES "^\n -- ([^\n]*[^ \n])  ([^\n]*)(\n+|$)")
    message(FATAL_ERROR "${KESTRIVAL_CHANGELOG_SOURCE}: the ' -- ' line of ${_version} must end "
                        "in two spaces and the day, YYYY-MM-DD")
  endif()
  set(_who "${CMAKE_MATCH_1}")
  set(_day "${CMAKE_MATCH_2}")
  string(LENGTH "${CMAKE_MATCH_0}" _length)
  string(SUBSTRING "${_rest}" ${_length} -1 _rest)
  _kestrival_day_epoch("${_day}" _epoch)
  _kestrival_day_rfc2822("${_day}" "${_epoch}" _rfc)
  if(_changelog STREQUAL "")
    if(NOT _version STREQUAL PROJECT_VERSION)
      message(FATAL_ERROR "The changelog's top entry is of ${_version}, but the project is version "
                          "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} to ${KESTRIVAL_CHANGELOG_SOURCE}")
    endif()
    set(KESTRIVAL_RELEASE_DATE "${_day}")
    set(KESTRIVAL_RELEASE_EPOCH "${_epoch}")
  else()
    string(APPEND _changelog "\n")
  endif()
  string(APPEND _changelog "${_entry}\n -- ${_who}  ${_rfc}\n")

  # Each "  * " item, its lines joined, is a list item of the release.
  string(REGEX REPLACE "\n     *" " " _items "${_entry}")
  string(REGEX MATCHALL "\n  \\* [^\n]*" _items "${_items}")
  set(_list "")
  foreach(_item IN LISTS _items)
    string(REGEX REPLACE "^\n  \\* " "" _item "${_item}")
    _kestrival_xml("${_item}" _item)
    string(APPEND _list "\n          <li>${_item}</li>")
  endforeach()
  if(_list STREQUAL "")
    message(FATAL_ERROR "${KESTRIVAL_CHANGELOG_SOURCE}: the entry of ${_version} has no '  * ' item")
  endif()
  string(APPEND KESTRIVAL_APPSTREAM_RELEASES "
    <release version=\"${_version}\" date=\"${_day}\">
      <description>
        <ul>${_list}
        </ul>
      </description>
    </release>")
endwhile()
if(KESTRIVAL_RELEASE_DATE STREQUAL "")
  message(FATAL_ERROR "${KESTRIVAL_CHANGELOG_SOURCE} has no entry")
endif()
string(REPLACE "@_KESTRIVAL_SEMICOLON@" ";" _changelog "${_changelog}")
string(REPLACE "@_KESTRIVAL_SEMICOLON@" ";" KESTRIVAL_APPSTREAM_RELEASES "${KESTRIVAL_APPSTREAM_RELEASES}")
file(CONFIGURE OUTPUT "${KESTRIVAL_CHANGELOG}" CONTENT "${_changelog}" @ONLY)

configure_file("${_kestrival_meta_src}/metainfo.xml.in" "${KESTRIVAL_METAINFO}" @ONLY)

foreach(_v _licence _font _font_body _rest _changelog _version _entry _at _who _day _length _epoch _rfc _items _item _list)
  unset(${_v})
endforeach()
