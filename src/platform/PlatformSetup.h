#pragma once

// What the platform needs settled before SDL starts: the working folder, the
// names and hints SDL reads when it opens the window. The game and the floor
// program call it first thing in main; the build picks the one file that
// defines it (linux/, windows/, web/).
void preparePlatform();
