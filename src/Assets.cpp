#include "Assets.h"

#include <SDL_image.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::set<std::string> reportedPaths;

void reportOnce(const char* path, const char* reason) {
    if (reportedPaths.insert(path).second) {
        std::fprintf(stderr, "Kestrival: cannot load %s: %s\n", path, reason);
    }
}

} // namespace

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path) {
    TexturePtr texture(IMG_LoadTexture(renderer, path));
    if (!texture) {
        reportOnce(path, IMG_GetError());
    }
    return texture;
}

FontPtr openFont(const char* path) {
    FontPtr font(TTF_OpenFont(path, fontPointSize));
    if (!font) {
        reportOnce(path, TTF_GetError());
    }
    return font;
}

void resetAssetWarnings() {
    reportedPaths.clear();
}
