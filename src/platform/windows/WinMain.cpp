// The graphical entry point on Windows, built into each program rather than
// the library, so the linker always finds it. SDL's header has renamed the
// program's main to SDL_main.
#include <SDL.h>

#include <cstdlib>

// Windows' own name for the instance's type, declared here so that the entry
// point needs no windows.h.
struct HINSTANCE__; // NOLINT(bugprone-reserved-identifier)
extern "C" int __stdcall WinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/,
                                 char* /*commandLine*/, int /*showCommand*/) {
    return SDL_main(__argc, __argv);
}
