#pragma once
// Runs the escsim program on a pseudo-terminal for the length of a test (or a
// bench): starts it, learns the port's path from its first line, stops it. In a
// Windows build running under wine, escsim is the Linux program, served as a COM
// port of the wine prefix by the launcher script KOMBA_ESCSIM_LAUNCHER.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <string>
#include <vector>

namespace komba::test {

// A temporary folder removed with its files at the end of the test.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        for (unsigned n = GetTickCount(); path_.empty() && !error; ++n) {
            const std::filesystem::path candidate =
                base / ("komba-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(n));
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
        }
#else
        char tmpl[] = "/tmp/komba-test-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

#ifdef _WIN32
namespace wine {

// wine's own calls between its drive paths and the Linux paths behind them; null
// strings off wine (a real Windows has no Linux programs to start).
inline std::string UnixPath(const std::string& dosPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (fn == nullptr) return {};
    const std::wstring wide(dosPath.begin(), dosPath.end());
    char* unix = fn(wide.c_str());
    if (unix == nullptr) return {};
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

inline std::wstring DosPath(const std::string& unixPath) {
    using Fn = WCHAR*(CDECL*)(LPCSTR);
    const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (fn == nullptr) return {};
    WCHAR* dos = fn(unixPath.c_str());
    if (dos == nullptr) return {};
    std::wstring out = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return out;
}

// An argument naming a file on a drive ("C:\\..." or "C:/...") as the Linux program
// must see it; every other argument as it is.
inline std::string ForLinux(const std::string& arg) {
    const bool drivePath = arg.size() > 2 && std::isalpha(static_cast<unsigned char>(arg[0])) &&
                           arg[1] == ':' && (arg[2] == '\\' || arg[2] == '/');
    if (!drivePath) return arg;
    const std::string unix = UnixPath(arg);
    return unix.empty() ? arg : unix;
}

inline std::string Quoted(const std::string& arg) { return "\"" + arg + "\""; }

inline bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace wine

class EscsimProcess {
public:
    EscsimProcess(const std::string& program, const std::vector<std::string>& args) {
#ifndef KOMBA_ESCSIM_LAUNCHER
#error "a Windows build names the launcher script in KOMBA_ESCSIM_LAUNCHER"
#endif
        const char* prefix = std::getenv("WINEPREFIX");
        const std::string control = wine::UnixPath(control_.path());
        const std::wstring bash = wine::DosPath("/bin/bash");
        if (prefix == nullptr || control.empty() || bash.empty()) {
            std::fprintf(stderr, "escsim needs wine with WINEPREFIX set\n");
            return;
        }
        std::string command = "bash " + wine::Quoted(KOMBA_ESCSIM_LAUNCHER) + " " +
                              wine::Quoted(control) + " " + wine::Quoted(prefix) + " " +
                              wine::Quoted(program);
        for (const std::string& a : args) command += " " + wine::Quoted(wine::ForLinux(a));
        std::wstring wideCommand(command.begin(), command.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(bash.c_str(), wideCommand.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &info)) {
            std::fprintf(stderr, "escsim: cannot start the launcher (%lu)\n", GetLastError());
            return;
        }
        // A Linux program has no Windows handles; the files tell the rest.
        if (info.hProcess != nullptr) CloseHandle(info.hProcess);
        if (info.hThread != nullptr) CloseHandle(info.hThread);
        started_ = true;
        std::string port;
        for (int waited = 0; waited < 15000; waited += 10) {
            if (wine::ReadText(control_.File("port"), port)) break;
            Sleep(10);
        }
        while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
        if (port.rfind("COM", 0) == 0) {
            path_ = port;
        } else {
            std::string why;
            wine::ReadText(control_.File("err"), why);
            std::fprintf(stderr, "escsim did not start: %s\n", why.c_str());
        }
    }
    ~EscsimProcess() { Stop(); }
    EscsimProcess(const EscsimProcess&) = delete;
    EscsimProcess& operator=(const EscsimProcess&) = delete;

    // The COM port it serves ("COM<n>"); empty when it did not start.
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

    // Stops it (the port vanishes); returns its exit status.
    int Stop() {
        if (!started_) return status_;
        std::ofstream(control_.File("stop")) << "x";
        WaitExit(15000);
        started_ = false;
        return status_;
    }
    // Waits for it to end by itself (an exit fault), at most `ms`.
    bool WaitExit(int ms) {
        if (!started_) return true;
        std::string text;
        for (int waited = 0;; waited += 10) {
            if (wine::ReadText(control_.File("status"), text)) {
                status_ = std::atoi(text.c_str());
                started_ = false;
                return true;
            }
            if (waited >= ms) return false;
            Sleep(10);
        }
    }

private:
    TempDir control_;  // the launcher's files
    bool started_ = false;
    std::string path_;
    int status_ = -1;
};
#else
class EscsimProcess {
public:
    EscsimProcess(const std::string& program, const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        ::close(out[1]);
        stdout_ = fdopen(out[0], "r");
        char line[512] = {0};
        if (stdout_ != nullptr && std::fgets(line, sizeof line, stdout_) != nullptr) {
            path_ = line;
            while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) {
                path_.pop_back();
            }
        }
    }
    ~EscsimProcess() {
        Stop();
        if (stdout_ != nullptr) std::fclose(stdout_);
    }
    EscsimProcess(const EscsimProcess&) = delete;
    EscsimProcess& operator=(const EscsimProcess&) = delete;

    // The slave path it serves; empty when it did not start.
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

    // Stops it (the port vanishes); returns its exit status.
    int Stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
    }
    // Waits for it to end by itself (an exit fault), at most `ms`.
    bool WaitExit(int ms) {
        for (int waited = 0; pid_ > 0 && waited < ms; waited += 10) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return true;
            }
            usleep(10000);
        }
        return pid_ <= 0;
    }

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    std::string path_;
    int status_ = -1;
};

#endif

}  // namespace komba::test
