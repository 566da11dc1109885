// komba: the ESC configuration tool on the command line.
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include "cli/Commands.h"
#include "cli/Options.h"
#include "link/EscPort.h"
#include "link/StopRequest.h"

namespace {

#ifdef _WIN32
// Ctrl-C and Ctrl-Break arrive on a thread of their own; the operation in
// progress sees the request at its next safe point. A second one while the
// first is still being honoured ends the process at once.
BOOL WINAPI OnConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    if (komba::StopRequested()) return FALSE;
    komba::RequestStop(SIGINT);
    return TRUE;
}

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
#else
// The first Ctrl-C or terminate signal asks the operation to end at its next
// safe point. A second one ends the process at once, but first lets go of the
// port's exclusive claim, which would otherwise lock everyone else out of it.
void OnStopSignal(int sig) {
    if (komba::StopRequested()) {
        komba::ReleaseHeldPortAtSignal();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    komba::RequestStop(sig);
}

void InstallStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking wait returns at once and its loop looks at the
    // request, instead of sleeping on until its own deadline.
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    komba::CliOptions options;
    std::string error;
    if (!komba::ParseOptions(argc, argv, options, error)) {
        // One line that says what is wrong; the whole usage would bury it.
        std::fprintf(stderr, "komba: %s\nsee komba --help\n", error.c_str());
        return komba::kExitUsage;
    }
    InstallStopHandlers();
    int status = komba::RunCommand(options, argv[0], stdout, stderr);
    // Output that did not reach its file (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "komba: cannot write the output\n");
        if (status == komba::kExitOk) status = komba::kExitFailed;
    }
    // A command the signal cut short has said where it stopped; its status is
    // the one a shell expects of a program ended by that signal (130, 143).
    // A command that finished before it could stop keeps its own status.
    if (komba::StopRequested() && status != komba::kExitOk) {
        status = 128 + (komba::StopSignal() != 0 ? komba::StopSignal() : SIGINT);
    }
    return status;
}
