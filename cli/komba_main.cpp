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
    return komba::RunCommand(options, argv[0], stdout, stderr);
}
