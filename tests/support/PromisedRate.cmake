# The steps a second the timed tests hold the game to (KESTRIVAL_FRAME_RATE,
# handed to each of them): the game's promise to its players, written here
# and not read from the sources under test, so that a game whose own rate
# drifted, pacer and gate along with it, fails them. timing_tests holds
# src/timing/FrameRate.h to it (tests/timing/FrameRateTest.cpp).
set(KESTRIVAL_FRAME_RATE 60)
