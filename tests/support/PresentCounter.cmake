# LD_PRELOAD library that counts the real game's presents (PresentCounterPreload.cpp),
# for measure-real and the Wayland step-rate test. Both bench/ and
# tests/desktop/ include this; the first makes the one target, and it lies in
# bench/ of the build folder either way, where measure-real looks for it.
if(NOT TARGET kestrival_present_counter)
  add_library(kestrival_present_counter SHARED ${CMAKE_CURRENT_LIST_DIR}/PresentCounterPreload.cpp)
  target_link_libraries(kestrival_present_counter PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(kestrival_present_counter PROPERTIES
    PREFIX "lib"
    OUTPUT_NAME "kestrival_present_counter"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
