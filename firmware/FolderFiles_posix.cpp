/*
 * POSIX versions of the chooser's folder listing and bounded file reading; each gives an empty
 * list, or false with empty text, on failure.
 */
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "firmware/FileHandles_posix.h"
#include "firmware/FirmwareChooser.h"

namespace komba {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    // An empty folder means the current one, and a missing separator is added so names can be
    // appended.
    std::string path = folder.empty() ? std::string("./") : folder;
    if (path.back() != '/') path += '/';
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        bool regular = entry->d_type == DT_REG;
        // Where readdir gives no type, or for a link, stat follows the path, so a link to a
        // regular file is listed and one to a folder is not.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            regular = IsRegularFile(path + name);
        }
        if (regular) names.push_back(name);
    }
    return names;
}

bool ReadTextFile(const std::string& path, size_t limit, std::string& text) {
    text.clear();
    FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return false;
    struct stat info {};
    // Only a regular file is read, so a folder or a pipe is refused before any read.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // One character more than the limit tells an oversized file without reading it all.
    std::string content(limit + 1, '\0');
    size_t got = 0;
    while (got < content.size()) {
        ssize_t n = read(file.get(), &content[got], content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Example: with limit 50010, a 50011-character file fills the buffer and is refused.
    if (got > limit) return false;
    content.resize(got);
    text = std::move(content);
    return true;
}

}  // namespace komba
