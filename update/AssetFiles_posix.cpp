/*
 * POSIX side of the asset files. It checks whether a name exists, with its own wildcard matcher
 * over the folder's entries when the name holds "*" or "?". Writes go through a temporary file
 * that is renamed over the final name, and a sweep removes temporaries left behind. The shared
 * AssetTemporaryName and IsAssetTemporaryName functions make the writer and the sweep agree on the
 * temporary form.
 */
#include "update/AssetFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "firmware/FileHandles_posix.h"

namespace komba {

namespace {

// "*" any run of characters, "?" one character; everything else literally.
bool WildcardMatch(const char* pattern, const char* text) {
    // Backtracking: star remembers the last "*" seen and resume the text position it was tried at.
    // On a mismatch the star takes one more character; for example "a*c" against "abbc" retries
    // "c" at "bbc", then "bc", then matches at "c".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*pattern == '?' || (*pattern != '*' && *pattern == *text)) {
            ++pattern;
            ++text;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// A write may take fewer bytes than asked, so the loop continues from where it stopped. An
// interrupted call is retried, and an error or a zero-byte write is a failure.
bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool AssetFileFound(const std::string& folder, const std::string& name) {
    // A name without wildcards needs no directory scan: a single lstat answers.
    if (name.find_first_of("*?") == std::string::npos) {
        struct stat st {};
        // A dangling link still occupies the name.
        return ::lstat((folder + name).c_str(), &st) == 0;
    }
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..") continue;
        if (WildcardMatch(name.c_str(), entryName.c_str())) return true;
    }
    return false;
}

bool WriteAssetFile(const std::string& folder, const std::string& name,
                    const std::string& content) {
    const std::string path = folder + name;
    const std::string temporary = folder + AssetTemporaryName(name);
    // O_NOFOLLOW makes the open fail when the temporary name is a symbolic link, so the write
    // never goes through a link. O_TRUNC discards whatever an earlier killed write left there.
    FileHandle fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    // fsync runs before the rename, so the data is on disk before the final name points to it.
    const bool written = WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    // A failed close counts as a failed write. On any failure the temporary is unlinked and the
    // final name keeps its earlier file, if it had one.
    if (!fd.Close() || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleAssetTemporaries(const std::string& folder) {
    std::vector<std::string> removed;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return removed;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Only entries of the "." + safe name + ".part" form are considered, which covers what
        // WriteAssetFile can leave.
        if (!IsAssetTemporaryName(name)) continue;
        struct stat st {};
        // A link is removed itself, never what it points to; a folder stays.
        if (::lstat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::unlink((folder + name).c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

}  // namespace komba
