#pragma once
// The terminal escsim serves: a new pseudo-terminal, or an existing serial
// device, set raw at 19200 baud 8N1 and opened non-blocking.
#include <string>

namespace komba::sim {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

struct SerialEndpoint {
    UniqueFd io;         // read frames, write replies
    UniqueFd slaveKeep;  // the pseudo-terminal's slave, held open for our whole life
                         // so the host closing its end never hangs the master up
                         // and the line settings survive between its opens
    std::string path;    // what the host opens
};

bool OpenPseudoTerminal(SerialEndpoint& out, std::string& error);
bool OpenDevice(const std::string& path, SerialEndpoint& out, std::string& error);

}  // namespace komba::sim
