# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE, through
# PackageProject.cmake). The source package (make package_source) leaves out
# git's folder, dist/ and every build folder inside the sources, found as the
# folders that hold a CMakeCache.txt, whatever their names: a distribution's
# build helper names its own (obj-x86_64-linux-gnu, _build, ...), and a
# pattern on names would also drop a source folder that happens to match.
if(NOT CPACK_INSTALLED_DIRECTORIES)
  return() # the binary package: it packs what is installed
endif()

# _kestrival_build_dirs(DIR OUT): the build folders at or under DIR, whose
# insides are not searched.
function(_kestrival_build_dirs dir out)
  set(found "")
  if(EXISTS "${dir}/CMakeCache.txt")
    set(found "${dir}")
  else()
    file(GLOB children LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    foreach(child IN LISTS children)
      if(IS_DIRECTORY "${child}" AND NOT IS_SYMLINK "${child}" AND NOT child MATCHES "/\\.git$")
        _kestrival_build_dirs("${child}" below)
        list(APPEND found ${below})
      endif()
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(REAL_PATH "${CPACK_KESTRIVAL_SOURCE_DIR}" _kestrival_source)
_kestrival_build_dirs("${_kestrival_source}" _kestrival_builds)
set(_kestrival_left_out "${_kestrival_source}/.git" "${_kestrival_source}/dist" ${_kestrival_builds})
set(CPACK_IGNORE_FILES "~$" "\\.swp$")
foreach(_dir IN LISTS _kestrival_left_out)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _pattern "${_dir}")
  list(APPEND CPACK_IGNORE_FILES "^${_pattern}(/|$)")
endforeach()
