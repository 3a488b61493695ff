# cmake -DJS=page.js -DDATA=page.data -P WebPackageId.cmake
#
# Puts an id made from the .data's SHA-256 in place of the random package id
# that Emscripten's file packager writes into the page's .js, so the same
# files always give the same .js. Only the id changes; the .js must hold it
# exactly once.
file(READ "${JS}" _js)
string(REGEX MATCHALL "\"package_uuid\":\"[0-9a-f-]+\"" _ids "${_js}")
list(LENGTH _ids _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "${JS} holds ${_count} package ids, not one")
endif()
file(SHA256 "${DATA}" _sum)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*" "\\1-\\2-\\3-\\4-\\5" _id "${_sum}")
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${_id}\"" _stable "${_js}")
if(NOT _stable STREQUAL _js)
  file(WRITE "${JS}" "${_stable}")
endif()
