// window_icon WINDOW-ID OUTPUT-PREFIX: writes each picture of the window's
// icon as the desktop gets it (the _NET_WM_ICON property, which Wine fills
// from the window's Windows icons) to OUTPUT-PREFIX-WxH.rgba, 8-bit RGBA
// rows, and prints "WxH" for each. Status 1 when the window has no icon.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Bad arguments give status 2 before the display is opened; a display that cannot be opened, a
// missing property, an icon that does not fit in it or a failed write gives 1.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_icon WINDOW-ID OUTPUT-PREFIX\n");
        return 2;
    }
    char* end = nullptr;
    // Base 0 accepts decimal as well as 0x-prefixed hex, so 33554439 and 0x2000007 name the same
    // window. strtoul stops at the first character it cannot use, which is why the test below
    // wants end at the closing null; 0 is refused because X uses it for no window.
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || window == 0) {
        std::fprintf(stderr, "window_icon: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_icon: cannot open the display\n");
        return 1;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 16777216 values are asked for in one call.
    const int got =
        XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                           1L << 24, False, XA_CARDINAL, &type, &format, &count, &left, &data);
    int status = 0;
    // A window without the property still gives Success, with type None, so the type has to be
    // checked too. Fewer than two values cannot hold even a width and a height.
    if (got != Success || type != XA_CARDINAL || format != 32 || count < 2) {
        std::fprintf(stderr, "window_icon: the window has no _NET_WM_ICON\n");
        status = 1;
    } else {
        // Format 32 comes as longs: width, height, then ARGB pixels, per icon.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // Index of the next unread value. A 16x16 icon at 0 takes 2 values of header and 256 of
        // pixels, so the next icon starts at 258.
        unsigned long at = 0;
        while (status == 0 && at + 2 <= count) {
            const unsigned long width = values[at];
            const unsigned long height = values[at + 1];
            at += 2;
            if (width == 0 || height == 0 || width * height > count - at) {
                std::fprintf(stderr, "window_icon: an icon of %lux%lu runs past the property\n",
                             width, height);
                status = 1;
                break;
            }
            std::vector<unsigned char> rgba;
            for (unsigned long i = 0; i < width * height; ++i) {
                // The pixel sits in the low 32 bits, even where long is 64 bits wide. 0x80ff4020
                // becomes the bytes ff 40 20 80.
                const unsigned long argb = values[at + i];
                rgba.push_back(static_cast<unsigned char>((argb >> 16) & 0xff));
                rgba.push_back(static_cast<unsigned char>((argb >> 8) & 0xff));
                rgba.push_back(static_cast<unsigned char>(argb & 0xff));
                rgba.push_back(static_cast<unsigned char>((argb >> 24) & 0xff));
            }
            at += width * height;
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            const std::string path = std::string(argv[2]) + "-" + size + ".rgba";
            FILE* out = std::fopen(path.c_str(), "wb");
            if (out == nullptr || std::fwrite(rgba.data(), 1, rgba.size(), out) != rgba.size()) {
                std::fprintf(stderr, "window_icon: cannot write %s\n", path.c_str());
                status = 1;
            }
            if (out != nullptr) {
                std::fclose(out);
            }
            std::printf("%s\n", size.c_str());
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return status;
}
