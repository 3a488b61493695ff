# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). Every file in
# the package and every member of the .deb gets one time, SOURCE_DATE_EPOCH,
# which CPack's DEB generator honours, so a package built again later is the
# same bytes. Unless the caller sets it, that time is the commit's the sources
# are checked out at, or, outside a git checkout of their own (an unpacked
# tarball), midnight of the changelog's top entry.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(_kestrival_epoch "${CPACK_KESTRIVAL_RELEASE_EPOCH}")
  find_program(_kestrival_git git)
  if(_kestrival_git)
    execute_process(COMMAND "${_kestrival_git}" -C "${CPACK_KESTRIVAL_SOURCE_DIR}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE _kestrival_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # Not the commit of a checkout the sources were merely unpacked into.
    file(REAL_PATH "${CPACK_KESTRIVAL_SOURCE_DIR}" _kestrival_source)
    if(_kestrival_top AND _kestrival_top STREQUAL _kestrival_source)
      execute_process(COMMAND "${_kestrival_git}" -C "${CPACK_KESTRIVAL_SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE _kestrival_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(_kestrival_commit MATCHES "^[0-9]+$")
        set(_kestrival_epoch "${_kestrival_commit}")
      endif()
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${_kestrival_epoch}")
endif()
