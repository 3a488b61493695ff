# kestrival_replace_once(OUT TEXT REGEX REPLACEMENT WHAT): TEXT with the one
# match of REGEX replaced (string(REGEX REPLACE) syntax), into OUT. REGEX
# must match exactly once, or the configure (or -P script) stops and names
# WHAT: a change meant for one place never lands in none, or in two. For the
# build's modules and its -P scripts alike.
function(kestrival_replace_once out text regex replacement what)
  string(REGEX MATCHALL "${regex}" found "${text}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${what}: /${regex}/ matches ${count} times, not once")
  endif()
  string(REGEX REPLACE "${regex}" "${replacement}" replaced "${text}")
  set(${out} "${replaced}" PARENT_SCOPE)
endfunction()
