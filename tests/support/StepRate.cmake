# The timed tests' one step-rate reading and verdict, kestrival_step_rate
# (tests/support/StepRate.cpp), and KESTRIVAL_STEP_RATE, its path for the
# tests. It runs on this machine beside the tests: a native build builds it;
# a cross build (the page's, Windows') runs the native build's, the one its
# pictures come from (KESTRIVAL_ASSETS_FROM), which scripts/build-web and
# scripts/package-windows build first.
if(KESTRIVAL_TEST_HAS_PROCESSES)
  if(NOT TARGET kestrival_step_reading)
    add_library(kestrival_step_reading STATIC ${CMAKE_CURRENT_LIST_DIR}/StepReading.cpp)
    target_include_directories(kestrival_step_reading PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(kestrival_step_reading PUBLIC kestrival_core)
    # A build without tests makes it only when asked (scripts/package-windows).
    if(BUILD_TESTING)
      add_executable(kestrival_step_rate ${CMAKE_CURRENT_LIST_DIR}/StepRate.cpp)
    else()
      add_executable(kestrival_step_rate EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/StepRate.cpp)
      set_target_properties(kestrival_step_reading PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    target_link_libraries(kestrival_step_rate PRIVATE kestrival_step_reading)
    # At the build folder's top, where a cross build looks for it.
    set_target_properties(kestrival_step_rate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  set(KESTRIVAL_STEP_RATE $<TARGET_FILE:kestrival_step_rate>)
else()
  set(KESTRIVAL_STEP_RATE "${KESTRIVAL_ASSETS_FROM}/kestrival_step_rate")
  if(NOT KESTRIVAL_ASSETS_FROM OR NOT EXISTS "${KESTRIVAL_STEP_RATE}")
    message(FATAL_ERROR "no step-rate reading at ${KESTRIVAL_STEP_RATE}: the timed tests of a cross "
                        "build run the native build's (build its kestrival_step_rate target, and "
                        "give that build as KESTRIVAL_ASSETS_FROM)")
  endif()
endif()
