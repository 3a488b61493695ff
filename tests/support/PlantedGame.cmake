# Faults planted in copies of the game for the timed tests to be tested on:
# each must fail with the fault in (on a quiet machine; on a busy one it may
# be skipped with the figures that show what slowed it), measured against
# the tests' own rate (KESTRIVAL_FRAME_RATE, tests/support/PromisedRate.cmake).
# The copy has one source changed, written into the build folder; its
# object comes first at the link, so the library's own object for that
# source is never taken. The shipped game is built from the sources as they
# are and knows nothing of it.
#
#   kestrival_planted_game(TARGET SOURCE REGEX REPLACEMENT)
#       SOURCE (relative to the project) with the one match of REGEX
#       replaced (string(REGEX REPLACE) syntax)
#   kestrival_planted_rate_game(TARGET SOURCE RATE)
#       SOURCE as it is, built against a frame-rate header that says RATE
#   kestrival_planted_freeze_game(TARGET SOURCE MS)
#       SOURCE, the platform's main loop, frozen MS every 3 s of the game's
#       clock
#
# What a copy changes must be there exactly once: a fault that no longer
# matches fails the configure, so a planted fault can never be quietly no
# fault at all.
include(${CMAKE_CURRENT_LIST_DIR}/PromisedRate.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/WriteIfChanged.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/ReplaceOnce.cmake)

# _kestrival_planted_target(TARGET SOURCE TEXT [INCLUDE_DIR]): writes the
# copy of SOURCE and builds the game with it.
function(_kestrival_planted_target target source text)
  set(original "${PROJECT_SOURCE_DIR}/${source}")
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/planted/${target}/${source}")
  kestrival_write_if_changed("${copy}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
  get_filename_component(dir "${original}" DIRECTORY)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/src/main.cpp" "${copy}")
  if(ARGC GREATER 3)
    target_include_directories(${target} BEFORE PRIVATE "${ARGV3}")
  endif()
  target_include_directories(${target} PRIVATE "${dir}")
  target_link_libraries(${target} PRIVATE kestrival_core)
  add_dependencies(${target} kestrival_assets)
  # The platform's entry point and resources, as the game has them.
  kestrival_platform_program(${target} GAME)
endfunction()

function(kestrival_planted_game target source regex replacement)
  file(READ "${PROJECT_SOURCE_DIR}/${source}" text)
  kestrival_replace_once(text "${text}" "${regex}" "${replacement}" "planted fault ${target} in ${source}")
  _kestrival_planted_target(${target} ${source} "${text}")
endfunction()

# The copy reads the rate where the game does, from timing/FrameRate.h; a
# header of that name that says RATE comes first on its include path.
function(kestrival_planted_rate_game target source rate)
  file(READ "${PROJECT_SOURCE_DIR}/${source}" text)
  string(FIND "${text}" "#include \"timing/FrameRate.h\"" included)
  string(FIND "${text}" "gameFrameRate" used)
  if(included EQUAL -1 OR used EQUAL -1)
    message(FATAL_ERROR "planted fault ${target}: ${source} no longer takes gameFrameRate from timing/FrameRate.h")
  endif()
  set(original "${PROJECT_SOURCE_DIR}/src/timing/FrameRate.h")
  file(READ "${original}" header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
  kestrival_replace_once(header "${header}"
    "(constexpr[ \t]+int[ \t]+gameFrameRate[ \t]*=[ \t]*)([0-9]+)" "\\1${rate}"
    "planted fault ${target} in src/timing/FrameRate.h")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/planted/${target}/include")
  kestrival_write_if_changed("${include}/timing/FrameRate.h" "${header}")
  _kestrival_planted_target(${target} ${source} "${text}" "${include}")
endfunction()

# The desktop's loop sleeps after a pass; the page's, which must hand the
# browser its frame back, freezes inside one.
set(_planted_freeze_desktop_regex "    while \\(pass\\(\\)\\) {\n")
set(_planted_freeze_web_regex "    if \\(page->pass\\(\\)\\) {\n")
function(kestrival_planted_freeze_game target source ms)
  file(READ "${PROJECT_SOURCE_DIR}/${source}" text)
  set(due "    static Uint64 frozenAt = SDL_GetTicks64() + 3000;\n    if (SDL_GetTicks64() >= frozenAt) {\n        frozenAt += 3000;\n")
  if(source MATCHES "/web/")
    kestrival_replace_once(text "${text}" "(${_planted_freeze_web_regex})"
      "${due}        const Uint64 until = SDL_GetTicks64() + ${ms};\n        while (SDL_GetTicks64() < until) {\n        }\n    }\n\\1"
      "planted fault ${target} in ${source}")
  else()
    kestrival_replace_once(text "${text}" "(#include \"platform/MainLoop.h\"\n)" "\\1#include <SDL.h>\n"
      "planted fault ${target} in ${source}")
    kestrival_replace_once(text "${text}" "(${_planted_freeze_desktop_regex})"
      "\\1${due}                SDL_Delay(${ms});\n        }\n"
      "planted fault ${target} in ${source}")
  endif()
  _kestrival_planted_target(${target} ${source} "${text}")
endfunction()

# The faults, against the tests' rate: the desktop's pacer, or the page's
# gate, two steps a second fast or slow; a frame-rate header that drifted to
# 55, the whole game slowed and agreeing with its own header (which the
# tests once read, and so passed); a loop frozen 60 ms every 3 s, whose
# steps the catch-up nearly makes up, a hitch a player sees all the same,
# and one frozen 66 ms, past the catch-up (58.98 steps a second); and a step
# one pixel longer.
math(EXPR KESTRIVAL_PLANTED_FAST_RATE "${KESTRIVAL_FRAME_RATE} + 2")
math(EXPR KESTRIVAL_PLANTED_SLOW_RATE "${KESTRIVAL_FRAME_RATE} - 2")
math(EXPR KESTRIVAL_PLANTED_DRIFT_RATE "${KESTRIVAL_FRAME_RATE} - 5")
set(KESTRIVAL_PLANTED_PACER_SOURCE src/states/InGameState.cpp)
set(KESTRIVAL_PLANTED_GATE_SOURCE src/platform/web/MainLoop.cpp)
set(KESTRIVAL_PLANTED_LOOP_SOURCE src/platform/desktop/MainLoop.cpp)
set(KESTRIVAL_PLANTED_FREEZE_MS 60)
set(KESTRIVAL_PLANTED_LONG_FREEZE_MS 66)
set(KESTRIVAL_PLANTED_STEP_SOURCE src/states/InGameState.cpp)
set(KESTRIVAL_PLANTED_STEP_REGEX "(constexpr[ \t]+int32_t[ \t]+speed[ \t]*=[ \t]*)([0-9]+)")
# One more than the step the sources give.
function(_kestrival_planted_step_replacement out)
  file(READ "${PROJECT_SOURCE_DIR}/${KESTRIVAL_PLANTED_STEP_SOURCE}" text)
  string(REGEX MATCH "${KESTRIVAL_PLANTED_STEP_REGEX}" found "${text}")
  math(EXPR longer "${CMAKE_MATCH_2} + 1")
  set(${out} "\\1${longer}" PARENT_SCOPE)
endfunction()
_kestrival_planted_step_replacement(KESTRIVAL_PLANTED_STEP_REPLACEMENT)

# The desktop's and Windows' planted games, kestrival_planted_rate (fast),
# kestrival_planted_slow, kestrival_planted_drift, kestrival_planted_freeze,
# kestrival_planted_freeze66 and kestrival_planted_step,
# and what the step-rate test must say of each (KESTRIVAL_PLANTED_CAUGHT_rate
# and so on).
macro(kestrival_planted_desktop_games)
  kestrival_planted_rate_game(kestrival_planted_rate ${KESTRIVAL_PLANTED_PACER_SOURCE}
    ${KESTRIVAL_PLANTED_FAST_RATE})
  kestrival_planted_rate_game(kestrival_planted_slow ${KESTRIVAL_PLANTED_PACER_SOURCE}
    ${KESTRIVAL_PLANTED_SLOW_RATE})
  kestrival_planted_rate_game(kestrival_planted_drift ${KESTRIVAL_PLANTED_PACER_SOURCE}
    ${KESTRIVAL_PLANTED_DRIFT_RATE})
  kestrival_planted_freeze_game(kestrival_planted_freeze ${KESTRIVAL_PLANTED_LOOP_SOURCE}
    ${KESTRIVAL_PLANTED_FREEZE_MS})
  kestrival_planted_freeze_game(kestrival_planted_freeze66 ${KESTRIVAL_PLANTED_LOOP_SOURCE}
    ${KESTRIVAL_PLANTED_LONG_FREEZE_MS})
  kestrival_planted_game(kestrival_planted_step ${KESTRIVAL_PLANTED_STEP_SOURCE}
    "${KESTRIVAL_PLANTED_STEP_REGEX}" "${KESTRIVAL_PLANTED_STEP_REPLACEMENT}")
endmacro()
set(KESTRIVAL_PLANTED_DESKTOP_FAULTS rate slow drift freeze freeze66 step)
# Each is the line that shows the fault, with its figure: a rate that the
# verdict put outside the bounds, hitches the machine's waits do not cover,
# and a walk that moved, by a wrong step (a game that never presented, or
# never moved, is another failure).
set(_planted_rate_line "^FAIL: [1-9][0-9]*[.][0-9]+ steps a second on the field")
set(KESTRIVAL_PLANTED_CAUGHT_rate "${_planted_rate_line}, faster than ${KESTRIVAL_FRAME_RATE} within 1%")
set(KESTRIVAL_PLANTED_CAUGHT_slow "${_planted_rate_line}, slower than ${KESTRIVAL_FRAME_RATE} within 1%: ")
set(KESTRIVAL_PLANTED_CAUGHT_drift "${KESTRIVAL_PLANTED_CAUGHT_slow}")
set(KESTRIVAL_PLANTED_CAUGHT_freeze "^FAIL: [1-9][0-9]* present gaps of more than two periods [(]the longest [0-9.]+ ms[)] held the game [1-9][0-9.]* ms beyond their periods on the field")
set(KESTRIVAL_PLANTED_CAUGHT_freeze66 "${KESTRIVAL_PLANTED_CAUGHT_freeze}")
set(KESTRIVAL_PLANTED_CAUGHT_step "^FAIL: the player moved [1-9][0-9]* pixels (between two screenshots|while the game took [0-9]+ to [0-9]+ steps): not 10 pixels a step")
