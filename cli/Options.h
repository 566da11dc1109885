#pragma once
// The command line of `komba`.
#include <string>
#include <utility>
#include <vector>

namespace komba {

struct CliOptions {
    std::string port;    // --port or KOMBA_PORT; empty: discover
    std::string assets;  // --assets; empty: beside the executable
    double timeoutSeconds = 10;
    bool yes = false;
    bool trace = false;
    std::string command;  // ports, info, read, send, firmware, flash, card, inspect,
                          // check-update
    bool json = false;
    // send
    std::vector<std::pair<std::string, int>> sets;     // KEY=OPTION
    std::vector<std::pair<std::string, int>> customs;  // KEY=VALUE
    std::string rotation;                              // "", "CW", "CCW"
    bool defaults = false;
    std::string fromFile;
    // firmware, flash, card, inspect
    bool list = false;
    std::string target;  // the file or display name to flash, the file to inspect;
                         // team or firmware for check-update
    std::string model;   // --model: the answer to the ESC model chooser
    // check-update
    std::string url;         // --url: the whole description URL
    std::string updateHost;  // --update-host: the update server
    // setups, team: the action (list, save, show, ...) and its operands
    std::string action;
    std::vector<std::string> operands;
    std::string dataFolder;  // --data: the folder of the user's setups store
    std::string note;        // --note: a saved setup's note
    bool force = false;      // --force: replace a saved setup's name, overwrite an export
    std::string setupName;   // --name: the name an imported setup or a followed feed takes
    std::string title;       // --title: a published feed's title
    bool restore = false;    // flash --restore: put the pre-flash settings back
};

extern const char* const kUsage;
// The program's version, "1.2.0": the project version in CMake.
extern const char* const kVersion;

// Parses argv[1..]; false with a message on a usage error.
bool ParseOptions(int argc, const char* const* argv, CliOptions& out, std::string& error);

}  // namespace komba
