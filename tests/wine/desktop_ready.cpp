// desktop_ready: makes sure Wine's desktop process runs on the current
// display and takes windows, by creating a hidden window and closing it
// again. Wine starts the desktop process with the first window of a server;
// now and then that start fails, and then creating the window fails.
//
// Prints "desktop ready" and exits with 0, or prints "no window (error N)"
// and exits with 1.
#include <cstdio>

// Not from a header: the calls of Windows' own that this needs.
extern "C" {
__declspec(dllimport) void* __stdcall CreateWindowExW(unsigned long extendedStyle,
                                                      const wchar_t* className,
                                                      const wchar_t* windowName,
                                                      unsigned long style, int x, int y, int width,
                                                      int height, void* parent, void* menu,
                                                      void* instance, void* param);
__declspec(dllimport) int __stdcall DestroyWindow(void* window);
__declspec(dllimport) unsigned long __stdcall GetLastError();
}

int main() {
    // A plain hidden child-less window of a class every Windows has.
    void* window = CreateWindowExW(0, L"STATIC", L"desktop_ready", 0, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, nullptr);
    if (window == nullptr) {
        std::printf("no window (error %lu)\n", GetLastError());
        return 1;
    }
    DestroyWindow(window);
    std::printf("desktop ready\n");
    return 0;
}
