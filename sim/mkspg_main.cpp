// mkspg: writes a made-up firmware image (".spg") or program card file (".pgd")
// whose content escsim can check after a download.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sim/AtomicFile.h"
#include "sim/MkspgOptions.h"
#include "sim/TestFirmware.h"

int main(int argc, char** argv) {
    using namespace komba::sim;
    MkspgOptions options;
    std::string error;
    // Bad options and out-of-range requests exit with 2. A failed write exits with 1.
    if (!ParseMkspgOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "mkspg: %s\n%s", error.c_str(), MkspgUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", MkspgUsage().c_str());
        return 0;
    }
    std::string text;
    // snprintf cuts the summary at 127 characters rather than overrunning the buffer.
    char summary[128];
    if (options.card) {
        PgdFile file;
        if (!BuildPgd(options.cardFile, file, error)) {
            std::fprintf(stderr, "mkspg: %s\n", error.c_str());
            return 2;
        }
        text = std::move(file.text);
        std::snprintf(summary, sizeof summary, "%zu data bytes", file.bytes.size());
    } else {
        SpgFile file;
        if (!BuildSpg(options.image, file, error)) {
            std::fprintf(stderr, "mkspg: %s\n", error.c_str());
            return 2;
        }
        text = std::move(file.text);
        // The checksum prints as the trailer's two bytes in file order: 0x3c then 0x05 print as
        // "3c05".
        std::snprintf(summary, sizeof summary, "body %zu bytes, checksum %02x%02x",
                      file.body.size(), file.trailer[0], file.trailer[1]);
    }
    // The file is written only after a build has succeeded.
    if (!WriteFileAtomically(options.output, text, error)) {
        std::fprintf(stderr, "mkspg: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %s\n", options.output.c_str(), summary);
    return 0;
}
