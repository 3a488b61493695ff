# cmake -DDIR=page_folder -DTEMPLATE=sw.js -DFILES=name,name,... -P WebWorker.cmake
#
# Writes DIR/sw.js, the page's service worker, from TEMPLATE: the files it
# keeps for offline play are FILES, and its release, which names its cache,
# is a hash of those files' names and contents and of TEMPLATE, so the same files always give
# the same worker and any change to the page gives a new one. Stops when the
# folder holds a file that FILES does not name, or lacks one it names: a
# file the worker did not keep would be missing offline.
foreach(_v DIR TEMPLATE FILES)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "WebWorker: ${_v} is not set")
  endif()
endforeach()
string(REPLACE "," ";" _files "${FILES}")
list(SORT _files)

file(GLOB _present LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
list(REMOVE_ITEM _present sw.js)
list(SORT _present)
if(NOT _present STREQUAL _files)
  set(_extra ${_present})
  list(REMOVE_ITEM _extra ${_files})
  set(_missing ${_files})
  if(_present)
    list(REMOVE_ITEM _missing ${_present})
  endif()
  message(FATAL_ERROR "The page's folder ${DIR} and the files its service worker keeps differ: "
                      "not kept: '${_extra}'; kept but not there: '${_missing}'. "
                      "A file of the page belongs in KESTRIVAL_WEB_PAGE_FILES (cmake/platforms/web.cmake).")
endif()

set(_manifest "")
set(_names "")
foreach(_name IN LISTS _files)
  file(SHA256 "${DIR}/${_name}" _sum)
  string(APPEND _manifest "${_name} ${_sum}\n")
  string(APPEND _names "\"${_name}\", ")
endforeach()
# The worker's own code too: a worker changed alone is a release of its own.
file(SHA256 "${TEMPLATE}" _sum)
string(APPEND _manifest "sw.js ${_sum}\n")
string(SHA256 _release "${_manifest}")
string(SUBSTRING "${_release}" 0 20 _release)
string(REGEX REPLACE ", $" "" _names "${_names}")

file(READ "${TEMPLATE}" _worker)
foreach(_mark KESTRIVAL_WEB_RELEASE KESTRIVAL_WEB_FILES)
  string(FIND "${_worker}" "@${_mark}@" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} holds no @${_mark}@")
  endif()
endforeach()
string(REPLACE "@KESTRIVAL_WEB_RELEASE@" "${_release}" _worker "${_worker}")
string(REPLACE "@KESTRIVAL_WEB_FILES@" "${_names}" _worker "${_worker}")
include("${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake")
kestrival_write_if_changed("${DIR}/sw.js" "${_worker}")
