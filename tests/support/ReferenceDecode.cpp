/*
 * Builds stb_image's implementation into this source, for PNG from memory only, and copies its
 * result into a ReferencePicture.
 */
#include "ReferenceDecode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

bool referenceDecode(const std::vector<uint8_t>& file, ReferencePicture& picture) {
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                            &picture.width, &picture.height, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    // Starting with size_t keeps the product from being computed in int.
    picture.rgba.assign(pixels, pixels + size_t{4} * picture.width * picture.height);
    stbi_image_free(pixels);
    return true;
}
