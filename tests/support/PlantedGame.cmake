# Faults planted in a copy of the game, for the real-time tests to be tested
# on: each must fail with the fault in (on a quiet machine; on a busy one it
# is skipped). The copy has one line of one source changed, written into the
# build folder; its object comes first at the link, so the library's own
# object for that source is never taken. The shipped game is built from the
# sources as they are and knows nothing of it.
#
#   kestrival_planted_game(TARGET SOURCE FROM TO)   SOURCE relative to the project
#
# FROM must be in SOURCE: a line that has moved fails the configure, so a
# planted fault can never be quietly no fault at all.
function(kestrival_planted_game target source from to)
  set(original "${PROJECT_SOURCE_DIR}/${source}")
  file(READ "${original}" text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "planted fault ${target}: \"${from}\" is not in ${source}")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/planted/${target}/${source}")
  set(old "")
  if(EXISTS "${copy}")
    file(READ "${copy}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${copy}" "${text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
  get_filename_component(dir "${original}" DIRECTORY)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/src/main.cpp" "${copy}")
  target_include_directories(${target} PRIVATE "${dir}")
  target_link_libraries(${target} PRIVATE kestrival_core)
  add_dependencies(${target} kestrival_assets)
  # The platform's entry point and resources, as the game has them.
  kestrival_platform_program(${target} GAME)
endfunction()

# The two faults: play at 62 steps a second (the desktop's pacer, the page's
# gate), and a step of 11 pixels.
set(KESTRIVAL_PLANTED_PACER_SOURCE src/states/InGameState.cpp)
set(KESTRIVAL_PLANTED_PACER_FROM "FramePacer pacer(gameFrameRate);")
set(KESTRIVAL_PLANTED_PACER_TO "FramePacer pacer(62);")
set(KESTRIVAL_PLANTED_GATE_SOURCE src/platform/web/MainLoop.cpp)
set(KESTRIVAL_PLANTED_GATE_FROM "FrameGate gate{gameFrameRate};")
set(KESTRIVAL_PLANTED_GATE_TO "FrameGate gate{62};")
set(KESTRIVAL_PLANTED_STEP_SOURCE src/states/InGameState.cpp)
set(KESTRIVAL_PLANTED_STEP_FROM "constexpr int32_t speed = 10;")
set(KESTRIVAL_PLANTED_STEP_TO "constexpr int32_t speed = 11;")

# The desktop's and Windows' two planted games, kestrival_planted_rate and
# kestrival_planted_step, and what the step-rate test must say of each
# (KESTRIVAL_PLANTED_CAUGHT_rate, KESTRIVAL_PLANTED_CAUGHT_step).
macro(kestrival_planted_desktop_games)
  kestrival_planted_game(kestrival_planted_rate ${KESTRIVAL_PLANTED_PACER_SOURCE}
    "${KESTRIVAL_PLANTED_PACER_FROM}" "${KESTRIVAL_PLANTED_PACER_TO}")
  kestrival_planted_game(kestrival_planted_step ${KESTRIVAL_PLANTED_STEP_SOURCE}
    "${KESTRIVAL_PLANTED_STEP_FROM}" "${KESTRIVAL_PLANTED_STEP_TO}")
endmacro()
set(KESTRIVAL_PLANTED_CAUGHT_rate "steps a second on the field, not 60 within 1%")
set(KESTRIVAL_PLANTED_CAUGHT_step "not 10 pixels a step")
