// Prints the values of one registry key, one "NAME|TYPE|VALUE" a line in
// UTF-8, as Windows' own calls read them (reg.exe writes in the console's
// code page, which has no letters for most folder names):
//
//   registry_values.exe HKCU|HKLM SUBKEY
//
// Strings are printed as they are, DWORDs as 0x1. Status 3 when the key does
// not exist, 1 when it cannot be read.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    }
    return out;
}

const char* typeName(DWORD type) {
    switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_DWORD: return "REG_DWORD";
    default: return "OTHER";
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: registry_values.exe HKCU|HKLM SUBKEY\n");
        return 2;
    }
    const std::wstring root = argv[1];
    HKEY base = root == L"HKCU"   ? HKEY_CURRENT_USER
                : root == L"HKLM" ? HKEY_LOCAL_MACHINE
                                  : nullptr;
    if (base == nullptr) {
        std::fprintf(stderr, "registry_values: the root is HKCU or HKLM\n");
        return 2;
    }
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(base, argv[2], 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) {
        return 3;
    }
    if (opened != ERROR_SUCCESS) {
        std::fprintf(stderr, "registry_values: cannot open the key (error %ld)\n",
                     static_cast<long>(opened));
        return 1;
    }
    int status = 0;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = sizeof name / sizeof name[0];
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LSTATUS read =
            RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize);
        if (read == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (read != ERROR_SUCCESS) {
            std::fprintf(stderr, "registry_values: value %lu unreadable (error %ld)\n",
                         static_cast<unsigned long>(index), static_cast<long>(read));
            status = 1;
            break;
        }
        std::string value;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
            int length = static_cast<int>(dataSize / sizeof(wchar_t));
            // Stored with its terminating zero, which is no part of it.
            while (length > 0 && text[length - 1] == L'\0') {
                --length;
            }
            value = utf8(text, length);
        } else if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
            DWORD number = 0;
            CopyMemory(&number, data, sizeof number);
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(number));
            value = hex;
        }
        std::printf("%s|%s|%s\n", utf8(name, static_cast<int>(nameLength)).c_str(), typeName(type),
                    value.c_str());
    }
    RegCloseKey(key);
    std::fflush(stdout);
    return status;
}
