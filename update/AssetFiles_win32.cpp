/*
 * Windows side of the asset files, under the same contract as the POSIX one. FindFirstFileA does
 * both the plain existence check and the wildcard matching. Writes go through the shared temporary
 * name and MoveFileExA. The sweep lists the folder with a "*" search.
 */
#include <windows.h>

#include <string>

#include "firmware/FileHandles_win32.h"
#include "update/AssetFiles.h"

namespace komba {

namespace {

bool WriteAll(HANDLE file, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const size_t left = content.size() - done;
        // WriteFile takes a DWORD count, so the content goes in pieces of at most 1 MiB (1048576
        // bytes); a 3 MiB string takes three calls.
        const DWORD want = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
        DWORD n = 0;
        // A call that succeeds but writes nothing would never advance done, so it is treated as a
        // failure.
        if (!WriteFile(file, content.data() + done, want, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool AssetFileFound(const std::string& folder, const std::string& name) {
    // The system's own wildcard search; a plain name finds itself.
    WIN32_FIND_DATAA found{};
    FindHandle search(FindFirstFileA((folder + name).c_str(), &found));
    if (search.get() == INVALID_HANDLE_VALUE) return false;
    do {
        const std::string entry = found.cFileName;
        // "." and ".." do not count, so a "*" search of an empty folder reports nothing found.
        if (entry != "." && entry != "..") return true;
    } while (FindNextFileA(search.get(), &found));
    return false;
}

bool WriteAssetFile(const std::string& folder, const std::string& name,
                    const std::string& content) {
    const std::string path = folder + name;
    const std::string temporary = folder + AssetTemporaryName(name);
    // Share mode 0 keeps the temporary from being opened elsewhere during the write. CREATE_ALWAYS
    // truncates a leftover from an earlier write.
    FileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    // The data is flushed before the move, so the final name never points at unwritten content.
    const bool written = WriteAll(file.get(), content) && FlushFileBuffers(file.get());
    // A file of the same name is replaced, as rename does on POSIX systems.
    if (!file.Close() || !written ||
        !MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleAssetTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    WIN32_FIND_DATAA found{};
    FindHandle search(FindFirstFileA((folder + "*").c_str(), &found));
    if (search.get() == INVALID_HANDLE_VALUE) return removed;
    do {
        const std::string name = found.cFileName;
        if (!IsAssetTemporaryName(name)) continue;
        // A folder whose name has the temporary form is left in place.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (DeleteFileA((folder + name).c_str())) removed.push_back(name);
    } while (FindNextFileA(search.get(), &found));
    return removed;
}

}  // namespace komba
