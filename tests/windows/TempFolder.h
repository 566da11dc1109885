/*
 * Gives a test a new folder under the system's temporary folder and, on destruction, deletes the
 * files in it and then the folder. The name joins the process id with a counter, and the
 * constructor keeps raising the counter until CreateDirectoryA makes a folder that did not exist.
 */
#pragma once
// A folder of its own under the system's temporary folder, removed with its files.
#include <windows.h>

#include <string>

namespace komba::test {

class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        // The count starts at the tick count; path_ stays empty, so the loop goes on, until one
        // create succeeds.
        for (unsigned n = GetTickCount(); path_.empty(); ++n) {
            std::string candidate = std::string(base) + "komba-test-" +
                                    std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(n) + "\\";
            if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
        }
    }
    ~TempFolder() {
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((path_ + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // RemoveDirectoryA removes only an empty folder, so the files must be deleted first.
        RemoveDirectoryA(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends in a backslash.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace komba::test
