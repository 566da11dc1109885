// escsim: a simulated ESC on a pseudo-terminal, for tests and for trying the tool
// without the hardware.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/EscsimOptions.h"
#include "sim/EscsimServer_posix.h"

int main(int argc, char** argv) {
    using namespace komba::sim;
    EscsimOptions options;
    std::string error;
    if (!ParseEscsimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "escsim: %s\n%s", error.c_str(), EscsimUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", EscsimUsage().c_str());
        return 0;
    }
    EscProfile profile;
    if (!BuildProfile(options, profile, error)) {
        std::fprintf(stderr, "escsim: %s\n", error.c_str());
        return 2;
    }
    return RunEscsim(options, profile);
}
