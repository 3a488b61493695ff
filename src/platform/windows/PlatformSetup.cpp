#include "platform/PlatformSetup.h"

#include "ErrorLine.h"

#include <SDL.h>

#include <string>

// Not from a header: the one call of Windows' own that the set-up needs.
extern "C" __declspec(dllimport) int __stdcall SetCurrentDirectoryW(const wchar_t* path);

namespace {

// Windows starts a program in whatever folder its shortcut or command prompt
// names, and the screens read ./res/ beside the exe: the game moves there
// first. SDL gives the folder in UTF-8; Windows takes it in UTF-16, so a
// folder whose name is not ASCII works too.
void enterGameFolder() {
    char* folder = SDL_GetBasePath();
    if (folder == nullptr) {
        printErrorLine(std::string("cannot find the game's folder: ") + SDL_GetError());
        return;
    }
    char* wide = SDL_iconv_string("UTF-16LE", "UTF-8", folder, SDL_strlen(folder) + 1);
    if (wide == nullptr || SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide)) == 0) {
        printErrorLine(std::string("cannot change to the game's folder ") + folder);
    }
    SDL_free(wide);
    SDL_free(folder);
}

} // namespace

// The window class takes the exe's icon group (kestrival.rc), so the title
// bar, the taskbar and Alt+Tab show what Explorer shows. Only the large icon
// is named: SDL would load a named small one at the large size, and without
// it Windows takes the group's own 16-pixel drawing for the small one.
void preparePlatform() {
    enterGameFolder();
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, KESTRIVAL_ICON_RESOURCE);
}
