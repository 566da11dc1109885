// komba: the ESC configuration tool on the command line.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/Options.h"

int main(int argc, char** argv) {
    komba::CliOptions options;
    std::string error;
    if (!komba::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "komba: %s\n%s", error.c_str(), komba::kUsage);
        return komba::kExitUsage;
    }
    int status = komba::RunCommand(options, argv[0], stdout, stderr);
    // Output that did not reach its file (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "komba: cannot write the output\n");
        if (status == komba::kExitOk) status = komba::kExitFailed;
    }
    return status;
}
