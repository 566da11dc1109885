#pragma once
// Runs the komba program as a user would: its own process, stdin from /dev/null
// (never a terminal, so questions are answered No), stdout and stderr captured to
// files, the exit status and the time it took returned.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EscsimProcess.h"

namespace komba::test {

struct KombaResult {
    int status = -1;  // exit status; 128 + signal; -1 when it had to be killed
    std::string out;
    std::string err;
    double seconds = 0;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// `env` is added to the environment; KOMBA_PORT is removed unless it is given there,
// KOMBA_DATA is a folder beside `outPath` unless it is given there.
// Starts komba with `args`, its stdin from /dev/null and its output into the two
// files; the child's pid, or -1.
inline pid_t StartKomba(const std::vector<std::string>& args, const std::string& outPath,
                        const std::string& errPath,
                        const std::map<std::string, std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("KOMBA_PORT");
        // The snapshots a write keeps go beside the run's output, never into the
        // store of the user running the tests.
        const std::string data = outPath.substr(0, outPath.find_last_of('/') + 1) + "komba-data";
        setenv("KOMBA_DATA", data.c_str(), 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(KOMBA_KOMBA_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KOMBA_KOMBA_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

// A run longer than `limitMs` is killed (status -1) so that a hang fails the test.
inline KombaResult RunKomba(const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {},
                            int limitMs = 20000) {
    TempDir dir;
    const std::string outPath = dir.File("stdout");
    const std::string errPath = dir.File("stderr");
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = StartKomba(args, outPath, errPath, env);
    KombaResult result;
    if (pid < 0) return result;
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            result.err = "<killed after " + std::to_string(limitMs) + " ms>\n";
            result.err += ReadWholeFile(errPath);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}

// The frames escsim received, one per line of its --log file.
inline std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace komba::test
