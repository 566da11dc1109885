#pragma once
// Owners of open files and folder listings, shared by the firmware folder and
// the asset folder code so that every path closes what it opened.
#include <dirent.h>
#include <unistd.h>

namespace komba {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// An open file descriptor. Close() closes it early and reports the result: for
// a file that was written, an error can surface only there.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool Close() {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace komba
