# kestrival_write_if_changed(FILE TEXT): writes TEXT to FILE only when FILE
# does not already hold it, so that what depends on FILE is not made again
# for nothing. For the build's modules and its -P scripts alike.
function(kestrival_write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()
