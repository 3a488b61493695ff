// Reads a Windows shortcut (.lnk) through the shell's own interface, as
// Explorer and the Start menu read it, and prints what it starts, one field
// a line in UTF-8:
//
//   target=C:\...\kestrival.exe
//   arguments=
//   workdir=C:\...
//   icon=C:\...\kestrival.exe,0
//
//   shortcut_info.exe SHORTCUT.lnk
//
// Status 1 with a line on stderr when the shortcut cannot be read.
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

int fail(const char* what, HRESULT result) {
    std::fprintf(stderr, "shortcut_info: %s (HRESULT 0x%08lx)\n", what,
                 static_cast<unsigned long>(result));
    return 1;
}

int readShortcut(const wchar_t* path) {
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&link));
    if (FAILED(result)) {
        return fail("no shell link object", result);
    }
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result)) {
        link->Release();
        return fail("the shell link cannot load files", result);
    }
    result = file->Load(path, STGM_READ);
    file->Release();
    if (FAILED(result)) {
        link->Release();
        return fail("cannot load the shortcut", result);
    }
    wchar_t text[MAX_PATH * 4] = {};
    const int size = static_cast<int>(sizeof text / sizeof text[0]);
    int icon = 0;
    int status = 0;
    // The target as the shell finds it: through the item list, which keeps
    // every name in full (Wine writes the plain path beside it in the ANSI
    // code page, where a Japanese folder name becomes question marks).
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr &&
        SHGetPathFromIDListW(items, text)) {
        std::printf("target=%s\n", utf8(text).c_str());
    } else {
        status = fail("no target", E_FAIL);
    }
    CoTaskMemFree(items);
    text[0] = L'\0';
    link->GetArguments(text, size);
    std::printf("arguments=%s\n", utf8(text).c_str());
    text[0] = L'\0';
    link->GetWorkingDirectory(text, size);
    std::printf("workdir=%s\n", utf8(text).c_str());
    text[0] = L'\0';
    link->GetIconLocation(text, size, &icon);
    std::printf("icon=%s,%d\n", utf8(text).c_str(), icon);
    link->Release();
    return status;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shortcut_info.exe SHORTCUT.lnk\n");
        return 2;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) {
        return fail("COM did not start", init);
    }
    const int status = readShortcut(argv[1]);
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
