#pragma once
// Runs the escsim program on a pseudo-terminal for the length of a test (or a
// bench): starts it, learns the port's path from its first line, stops it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

namespace komba::test {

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

// A temporary folder removed with its files at the end of the test.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/komba-test-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace komba::test
