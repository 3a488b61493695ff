# The floor program (FloorProgram.cpp), built for every platform from one
# source: natively with the benchmarks, and in the Windows and browser builds,
# where it costs one small link. It stays out of what is shipped: beside the
# game in the build folder (Windows: not in the zip), and in the browser
# build in a page folder of its own, web-floor/.

# The floor frame, shared with the frame benchmark.
add_library(kestrival_floor_frame STATIC ${CMAKE_CURRENT_LIST_DIR}/FloorFrame.cpp)
target_link_libraries(kestrival_floor_frame PUBLIC kestrival_core)
target_include_directories(kestrival_floor_frame PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(kestrival_floor ${CMAKE_CURRENT_LIST_DIR}/FloorProgram.cpp)
target_link_libraries(kestrival_floor PRIVATE kestrival_floor_frame)
# The platform's entry point, as the game has it.
kestrival_platform_program(kestrival_floor)
if(KESTRIVAL_PROGRAMS_ARE_PAGES)
  set(KESTRIVAL_FLOOR_WEB_DIR "${CMAKE_BINARY_DIR}/web-floor")
  set_target_properties(kestrival_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KESTRIVAL_FLOOR_WEB_DIR}")
  # Made and started as the game's page makes and starts the game.
  target_link_options(kestrival_floor PRIVATE
    -sMODULARIZE=1 -sEXPORT_NAME=createKestrivalFloor -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  add_custom_command(
    OUTPUT "${KESTRIVAL_FLOOR_WEB_DIR}/index.html"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/floor.html"
            "${KESTRIVAL_FLOOR_WEB_DIR}/index.html"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/floor.html"
    COMMENT "Putting the floor's page beside it"
    VERBATIM)
  add_custom_target(kestrival_floor_page DEPENDS "${KESTRIVAL_FLOOR_WEB_DIR}/index.html")
  add_dependencies(kestrival_floor kestrival_floor_page)

  # The bare floor (BareFloorPage.cpp): the same frame on a page with nothing
  # around the canvas, built at -O2, in web-bare-floor/. Built with the floor
  # program, so whatever builds that page builds this one too.
  set(KESTRIVAL_BARE_FLOOR_WEB_DIR "${CMAKE_BINARY_DIR}/web-bare-floor")
  add_executable(kestrival_bare_floor ${CMAKE_CURRENT_LIST_DIR}/BareFloorPage.cpp)
  target_link_libraries(kestrival_bare_floor PRIVATE kestrival_floor_frame)
  target_compile_options(kestrival_bare_floor PRIVATE -O2)
  set_target_properties(kestrival_bare_floor PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${KESTRIVAL_BARE_FLOOR_WEB_DIR}")
  target_link_options(kestrival_bare_floor PRIVATE -O2
    -sMODULARIZE=1 -sEXPORT_NAME=createKestrivalBareFloor -sALLOW_MEMORY_GROWTH=1)
  add_custom_command(
    OUTPUT "${KESTRIVAL_BARE_FLOOR_WEB_DIR}/index.html"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/bare-floor.html"
            "${KESTRIVAL_BARE_FLOOR_WEB_DIR}/index.html"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/bare-floor.html"
    COMMENT "Putting the bare floor's page beside it"
    VERBATIM)
  add_custom_target(kestrival_bare_floor_page
    DEPENDS "${KESTRIVAL_BARE_FLOOR_WEB_DIR}/index.html")
  add_dependencies(kestrival_bare_floor kestrival_bare_floor_page)
  add_dependencies(kestrival_floor kestrival_bare_floor)
endif()
