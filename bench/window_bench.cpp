// The program window's start and idle costs: process start to the first painted
// window, resident memory once connected to the simulated ESC, and the CPU the idle
// connected window takes. Run it on a display server (xvfb-run bench/window_bench);
// without one it uses Qt's offscreen platform and says so. The Windows build measures
// komba-window.exe the same way (xvfb-run with wine): its working set and process times.
#include "tests/support/EscsimProcess.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// komba-window as a child whose stdout we read line by line.
class Window {
public:
    explicit Window(const std::string& port) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&read_, &write, &inherit, 0)) return;
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        // The program beside this one's folder, as the build places them.
        const std::wstring program = komba::test::wine::DosPath(KOMBA_WINDOW_PATH);
        std::wstring command = L"komba-window.exe --port \"" +
                               std::wstring(port.begin(), port.end()) + L"\" --milestones";
        if (std::getenv("DISPLAY") == nullptr) SetEnvironmentVariableA("QT_QPA_PLATFORM", "offscreen");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        start_ = Clock::now();
        if (!program.empty() && CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                                               TRUE, 0, nullptr, nullptr, &startup, &info_)) {
            CloseHandle(info_.hThread);
        } else {
            info_.hProcess = nullptr;
            std::fprintf(stderr, "cannot start %s (%lu)\n", KOMBA_WINDOW_PATH, GetLastError());
        }
        CloseHandle(write);
    }
    ~Window() {
        if (info_.hProcess != nullptr) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, 10000);
            CloseHandle(info_.hProcess);
        }
        if (read_ != nullptr) CloseHandle(read_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Milliseconds from the start until the line arrived; negative on a time-out.
    double WaitFor(const std::string& line, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline && info_.hProcess != nullptr) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string got = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!got.empty() && got.back() == '\r') got.pop_back();
                if (got == line) {
                    return std::chrono::duration<double, std::milli>(Clock::now() - start_)
                        .count();
                }
                continue;
            }
            DWORD available = 0;
            if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr)) return -1;
            if (available == 0) {
                Sleep(5);
                continue;
            }
            char chunk[256];
            DWORD n = 0;
            if (!ReadFile(read_, chunk, sizeof chunk, &n, nullptr) || n == 0) return -1;
            buffer_.append(chunk, n);
        }
        return -1;
    }
    HANDLE process() const { return info_.hProcess; }

private:
    HANDLE read_ = nullptr;
    PROCESS_INFORMATION info_{};
    std::string buffer_;
    Clock::time_point start_;
};

// The working set: the process's pages in memory now.
long ResidentKiB(const Window& w) {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(w.process(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

// User plus kernel time the process has used, in seconds.
double CpuSeconds(const Window& w) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(w.process(), &created, &exited, &kernel, &user)) return -1;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}
#else
// komba-window as a child whose stdout we read line by line.
class Window {
public:
    explicit Window(const std::string& port) {
        int out[2];
        if (pipe(out) != 0) return;
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(KOMBA_WINDOW_PATH, KOMBA_WINDOW_PATH, "--port", port.c_str(), "--milestones",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(out[1]);
        fd_ = out[0];
    }
    ~Window() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // Milliseconds from the fork until the line arrived; negative on a time-out.
    double WaitFor(const std::string& line, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                const std::string got = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (got == line) {
                    return std::chrono::duration<double, std::milli>(Clock::now() - start_)
                        .count();
                }
                continue;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char chunk[256];
                const ssize_t n = read(fd_, chunk, sizeof chunk);
                if (n <= 0) return -1;
                buffer_.append(chunk, static_cast<size_t>(n));
            }
        }
        return -1;
    }
    pid_t pid() const { return pid_; }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    Clock::time_point start_;
};

long ResidentKiB(const Window& w) {
    std::ifstream status("/proc/" + std::to_string(w.pid()) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// User plus system time the process has used, in seconds.
double CpuSeconds(const Window& w) {
    std::ifstream stat("/proc/" + std::to_string(w.pid()) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    // Fields after the name: state is field 3; utime and stime are 14 and 15.
    for (int i = 3; i < 14; ++i) rest >> field;
    long utime = 0, stime = 0;
    rest >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

#endif

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const char* display = std::getenv("DISPLAY");
    std::printf("platform: %s\n", display ? "X11 display server" : "offscreen (no DISPLAY)");

    std::vector<double> paints;
    for (int i = 0; i < 7; ++i) {
        Window window("/nonexistent/komba-bench");
        const double ms = window.WaitFor("painted", 10000);
        if (ms < 0) {
            std::fprintf(stderr, "the window did not paint within 10 s\n");
            return 1;
        }
        paints.push_back(ms);
    }
    const double paint = Median(paints);
    std::printf("first paint: median %.1f ms of %zu starts (min %.1f, max %.1f)\n", paint,
                paints.size(), *std::min_element(paints.begin(), paints.end()),
                *std::max_element(paints.begin(), paints.end()));

    komba::test::EscsimProcess sim(KOMBA_ESCSIM_PATH, {"--pace"});
    if (!sim.ok()) {
        std::fprintf(stderr, "escsim did not start\n");
        return 1;
    }
    Window window(sim.path());
    if (window.WaitFor("connected", 20000) < 0) {
        std::fprintf(stderr, "the window did not connect to the simulated ESC\n");
        return 1;
    }
    // A few ticks so the live values and the panel are all in.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long rss = ResidentKiB(window);
    std::printf("resident memory after connecting: %.1f MB\n", rss / 1024.0);

    const int seconds = 10;
    const double before = CpuSeconds(window);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = CpuSeconds(window);
    const double cpu = 100.0 * (after - before) / seconds;
    std::printf("idle connected window: %.2f %% of one core over %d s (20 monitor ticks)\n",
                cpu, seconds);

    std::printf("ratios to target (below 1 meets it): paint %.2f (400 ms), memory %.2f (80 MB),"
                " idle %.2f (1 %%)\n",
                paint / 400.0, rss / 1024.0 / 80.0, cpu / 1.0);
    return 0;
}
