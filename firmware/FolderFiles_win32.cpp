/*
 * Windows versions of the chooser's folder listing and bounded file reading, through ANSI paths;
 * each gives an empty list, or false with empty text, on failure.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "firmware/FileHandles_win32.h"
#include "firmware/FirmwareChooser.h"

namespace komba {

std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::string path = folder.empty() ? std::string(".\\") : folder;
    // Either separator counts, so a folder ending in '/' gets no second one.
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    WIN32_FIND_DATAA found{};
    // The system applies the pattern; every entry that is not a folder is kept, in the order it
    // returns them.
    FindHandle search(FindFirstFileA((path + pattern).c_str(), &found));
    if (search.get() == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(found.cFileName);
        }
    } while (FindNextFileA(search.get(), &found));
    return names;
}

bool ReadTextFile(const std::string& path, size_t limit, std::string& text) {
    text.clear();
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
    // An oversized file is refused without reading it.
    if (static_cast<unsigned long long>(size.QuadPart) > limit) return false;
    std::string content(static_cast<size_t>(size.QuadPart), '\0');
    size_t got = 0;
    while (got < content.size()) {
        DWORD n = 0;
        // Each read asks for at most 1 MiB, which also keeps the request within a DWORD.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(content.size() - got, 1u << 20));
        if (!ReadFile(file.get(), &content[got], want, &n, nullptr)) return false;
        // A file that shrank after its size was taken ends early and the text is cut to what
        // arrived; one that grew is read only to its first size.
        if (n == 0) break;
        got += n;
    }
    content.resize(got);
    text = std::move(content);
    return true;
}

}  // namespace komba
