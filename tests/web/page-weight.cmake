# What a player downloads before the first frame: the page's four files,
# each compressed with gzip -9 as a server would send it, against the limit
# the build states (KESTRIVAL_WEB_PAGE_LIMIT in cmake/platforms/web.cmake).
#
#   cmake -DDIR=<page folder> -DLIMIT=<bytes> -DGZIP=<gzip> -DSCRATCH=<folder> -P page-weight.cmake

foreach(_v DIR LIMIT GZIP SCRATCH)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "page-weight: ${_v} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${SCRATCH}")

set(_total 0)
foreach(_name index.html kestrival.js kestrival.wasm kestrival.data)
  set(_file "${DIR}/${_name}")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "page-weight: ${_file} is missing")
  endif()
  # -n: no name or time in the header, as a server's compression has none.
  set(_packed "${SCRATCH}/${_name}.gz")
  execute_process(COMMAND "${GZIP}" -9 -n -c "${_file}" OUTPUT_FILE "${_packed}" RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "page-weight: ${GZIP} failed on ${_file} (${_status})")
  endif()
  file(SIZE "${_file}" _raw)
  file(SIZE "${_packed}" _size)
  math(EXPR _total "${_total} + ${_size}")
  message("${_name}: ${_raw} bytes, ${_size} with gzip -9")
endforeach()

message("together: ${_total} bytes with gzip -9, limit ${LIMIT}")
if(_total GREATER LIMIT)
  math(EXPR _over "${_total} - ${LIMIT}")
  message(FATAL_ERROR "The page's files are ${_over} bytes over the limit of ${LIMIT}: "
                      "find what grew, or raise KESTRIVAL_WEB_PAGE_LIMIT in cmake/platforms/web.cmake if it has to")
endif()
