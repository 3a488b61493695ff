#pragma once

// Brings up SDL's video (the dummy driver under CTest) and the font library
// once for a test program, and turns the screens' frame pacing off so tests
// that draw many frames do not wait. Link the support library and it is
// registered automatically.
