# cmake -DJS=page.js -DDATA=page.data -P WebPackageId.cmake
#
# Puts an id made from the .data's SHA-256 in place of the random package id
# that Emscripten's file packager writes into the page's .js, so the same
# files always give the same .js. Only the id changes; the .js must hold it
# exactly once.
include("${CMAKE_CURRENT_LIST_DIR}/ReplaceOnce.cmake")
file(READ "${JS}" _js)
file(SHA256 "${DATA}" _sum)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*" "\\1-\\2-\\3-\\4-\\5" _id "${_sum}")
kestrival_replace_once(_stable "${_js}" "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${_id}\""
  "the package id in ${JS}")
if(NOT _stable STREQUAL _js)
  file(WRITE "${JS}" "${_stable}")
endif()
