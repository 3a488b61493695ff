# The files of src/platform/ that this platform's build takes: the set-up
# before SDL starts, the main loop, and the calls on files of its C runtime.
# Sets KESTRIVAL_PLATFORM_SOURCES, and on Windows KESTRIVAL_WINMAIN_SOURCE,
# the entry point that each program (the game, the floor) builds in itself.
set(_platform "${PROJECT_SOURCE_DIR}/src/platform")
if(EMSCRIPTEN)
  set(KESTRIVAL_PLATFORM_SOURCES
    ${_platform}/web/PlatformSetup.cpp
    ${_platform}/web/MainLoop.cpp
    ${_platform}/posix/FileAccess.cpp)
elseif(WIN32)
  set(KESTRIVAL_PLATFORM_SOURCES
    ${_platform}/windows/PlatformSetup.cpp
    ${_platform}/desktop/MainLoop.cpp
    ${_platform}/windows/FileAccess.cpp)
  set(KESTRIVAL_WINMAIN_SOURCE ${_platform}/windows/WinMain.cpp)
else()
  set(KESTRIVAL_PLATFORM_SOURCES
    ${_platform}/linux/PlatformSetup.cpp
    ${_platform}/desktop/MainLoop.cpp
    ${_platform}/posix/FileAccess.cpp)
endif()
list(APPEND KESTRIVAL_PLATFORM_SOURCES
  ${_platform}/GameWindow.cpp
  ${_platform}/StartupCheck.cpp)
unset(_platform)
