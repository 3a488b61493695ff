// The decoder of the Windows and browser builds, compiled here from Debian's
// header (package libstb-dev) with the fuzzer's instrumentation, so that a
// picture the check accepts is tried on it too.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
