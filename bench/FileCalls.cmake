# The file-call benchmark (FileCalls.cpp): ways of reading a file whole with
# Windows' own calls against the C runtime's, built by the Windows build
# beside the game (not in the zip) and run under Wine from the folder that
# holds res/.
add_executable(kestrival_file_calls ${CMAKE_CURRENT_LIST_DIR}/FileCalls.cpp)
target_link_libraries(kestrival_file_calls PRIVATE kestrival_core)
