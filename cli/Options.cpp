/*
 * Turns the command line into a CliOptions and rejects any combination the commands cannot use,
 * before any device is touched. ParseOptions walks argv once, filling the options and the
 * positional command, action, operands and target. It then checks the command, its target, which
 * options belong to which command, the `setups` and `team` actions against the kLibraryActions
 * table, and last the --set and --custom edits against the parameter catalogue. Each failure
 * leaves one message in error and returns false, and the first failing check is the one reported.
 */
#include "cli/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/ParameterNames.h"
#include "settings/ParameterCatalogue.h"
#include "setups/SetupSheet.h"

namespace komba {

const char* const kVersion = KOMBA_VERSION;

const char* const kUsage =
    "usage: komba [--port PATH] [--assets DIR] [--timeout SECONDS] [--yes] [--trace] COMMAND "
    "[ARGS]\n"
    "       komba --help | --version\n"
    "  ports            the CP210x bridges found, the port each maps to, and the discovery "
    "report\n"
    "  info  [--json]   connect, print the identification and the live values\n"
    "  read  [--json]   connect, run the read command, print the 14 parameters and the motor "
    "rotation\n"
    "  send  [--set KEY=OPTION]... [--custom KEY=VALUE]... [--rotation CW|CCW] [--defaults]\n"
    "        [--from FILE]\n"
    "                   connect, read, apply the edits to the edited values, run the send "
    "command\n"
    "  firmware [--list] the firmware chooser's listing for the connected ESC (display name and\n"
    "                   file name)\n"
    "  flash NAME       the update command for the connected ESC with NAME (a file name or a\n"
    "                   display name of that listing) as the chosen file; --model MODEL answers\n"
    "                   the ESC model chooser of a blank ESC\n"
    "  card NAME        the same for an attached program card\n"
    "  inspect FILE     parse an image file: type byte, body length, N, m, trailer, expected\n"
    "                   checksum bytes; or say why it is not valid\n"
    "  check-update team|firmware [--url URL] [--update-host HOST]\n"
    "                   fetch the update description and store the new team settings or\n"
    "                   write the new firmware files into the asset folder; questions are\n"
    "                   answered by --yes, asked on a terminal, No otherwise\n"
    "  setups list [--json]            the saved setups and automatic snapshots\n"
    "  setups save NAME [--note TEXT] [--force]\n"
    "                   connect, read and save the ESC's settings as NAME (--force replaces\n"
    "                   a setup of that name)\n"
    "  setups show NAME|ID [--json]    a setup's settings, as read shows them\n"
    "  setups apply NAME|ID            connect, read, take the setup's values, send\n"
    "  setups diff NAME|ID [NAME|ID]   the items that differ; without a second setup, against\n"
    "                   the connected ESC; exit 0 equal, 1 different, 2 trouble\n"
    "  setups delete NAME|ID\n"
    "  setups rename NAME|ID NEWNAME   a snapshot given a name is kept as a saved setup\n"
    "  setups export NAME|ID FILE [--force]   write a setup as `read --json` does\n"
    "  setups import FILE [--name NAME]       save a `read --json` file as a setup\n"
    "  setups sheet NAME|ID FILE       a setup's sheet to print, one page: PDF or PNG by\n"
    "                   FILE's extension (.pdf, .png); the items that differ from the\n"
    "                   ESC's factory defaults are marked\n"
    "  setups publish DIR NAME|ID... [--title TEXT]\n"
    "                   write the setups as a feed into DIR (its index komba-feed.json), for\n"
    "                   any static web host; publishing again replaces the feed\n"
    "  setups follow URL [--name NAME]        follow the feed at URL (its folder or index)\n"
    "  setups unfollow NAME|URL               stop following; its fetched setups go\n"
    "  setups feeds                    the followed feeds, their last fetch and its outcome\n"
    "  setups fetch                    fetch every followed feed and store its setups, read-only,\n"
    "                   as FEED/NAME; asks before storing (--yes answers); --timeout SECONDS\n"
    "                   bounds connecting and silence (the whole download: three times that)\n"
    "  team list [--json]              the stored team settings\n"
    "  team show CODE [--json]         one team setting's values\n"
    "  team apply CODE                 connect, read, take its items 1-10, send\n"
    "  flash NAME --restore            after a successful flash, send the settings the ESC\n"
    "                   held before it\n"
    "--data DIR: the folder of the setups store (also KOMBA_DATA); before every write the\n"
    "settings on the ESC are kept there as an automatic setup.\n"
    "KEY is a parameter number 1 to 14, its key (ABS, PAC3, ...) or its label in any case,\n"
    "with spaces or dashes (\"Brake Strength\", brake-strength); OPTION is 1-based.\n"
    "--from FILE takes the options, custom values and rotation from a `read --json` file.\n"
    "The port can also be given by the environment variable KOMBA_PORT, the update server\n"
    "by KOMBA_UPDATE_HOST.\n";

namespace {

// Base 10, nothing after the digits, and within ±1,000,000: "7" passes, while "7x", "" and
// "2000000" fail.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// KEY=NUMBER with a non-empty key: "ABS=2" adds (ABS, 2), while "=2", "ABS" and "ABS=" fail.
// Whether the key names a parameter is left to CheckEdits.
bool ParseAssignment(const std::string& text, const char* option,
                     std::vector<std::pair<std::string, int>>& out, std::string& error) {
    size_t eq = text.find('=');
    int value = 0;
    if (eq == std::string::npos || eq == 0 || !ParseInt(text.substr(eq + 1), value)) {
        error = std::string(option) + " needs KEY=NUMBER, got '" + text + "'";
        return false;
    }
    out.emplace_back(text.substr(0, eq), value);
    return true;
}

// Editor entries are padded to a width (" 7%").
std::string Trimmed(const std::string& entry) {
    // Only leading spaces go, so " 7%" gives "7%"; an entry of spaces only is returned unchanged.
    const size_t b = entry.find_first_not_of(' ');
    return b == std::string::npos ? entry : entry.substr(b);
}

// What can be told without the ESC: the key names a parameter, an option is
// 1-based, a custom value is one the parameter's custom editor offers. Whether
// this ESC has the option or the custom value is known only after the read.
bool CheckEdits(const CliOptions& o, std::string& error) {
    for (const auto& set : o.sets) {
        const ParameterInfo* p = FindParameterByName(set.first);
        if (p == nullptr) {
            error = "--set: " + UnknownParameterText(set.first);
            return false;
        }
        // Only the lower bound can be checked here; how many options there are depends on the ESC.
        if (set.second < 1) {
            error = "--set " + set.first + ": options are numbered from 1";
            return false;
        }
    }
    for (const auto& custom : o.customs) {
        const ParameterInfo* p = FindParameterByName(custom.first);
        if (p == nullptr) {
            error = "--custom: " + UnknownParameterText(custom.first);
            return false;
        }
        // A parameter whose editor lists no entries takes no custom value.
        const std::vector<std::string> entries = CustomEditorEntries(p->number);
        if (entries.empty()) {
            error = std::string("--custom: ") + p->label + " has no custom value";
            return false;
        }
        bool offered = false;
        // The value is offered when any entry parses to it; entries that do not parse are passed
        // over.
        for (const std::string& entry : entries) {
            int value = 0;
            if (ParseCustomEntry(entry, value) && value == custom.second) offered = true;
        }
        if (!offered) {
            // The message gives the range by the editor's first and last entries, with only the
            // first one trimmed.
            error = std::string("--custom: the custom value of ") + p->label + " is one of " +
                    Trimmed(entries.front()) + " ... " + entries.back() + ", got " +
                    std::to_string(custom.second);
            return false;
        }
    }
    return true;
}

// The most setups one publish names, far above what a team passes around.
constexpr size_t kMaxPublished = 500;

// The `setups` and `team` actions with the operands each takes.
struct LibraryAction {
    const char* command;
    const char* action;
    // The smallest and largest operand counts allowed, both inclusive.
    size_t least, most;
    const char* operands;  // as the usage names them
};
// Each row gives an action's operand range. Publish takes its folder plus 1 to 500 setups, so 2 to
// 501 operands. The row order is also the order in which actions are listed in error messages.
const LibraryAction kLibraryActions[] = {
    {"setups", "list", 0, 0, ""},
    {"setups", "save", 1, 1, " NAME"},
    {"setups", "show", 1, 1, " NAME|ID"},
    {"setups", "apply", 1, 1, " NAME|ID"},
    {"setups", "diff", 1, 2, " NAME|ID [NAME|ID]"},
    {"setups", "delete", 1, 1, " NAME|ID"},
    {"setups", "rename", 2, 2, " NAME|ID NEWNAME"},
    {"setups", "export", 2, 2, " NAME|ID FILE"},
    {"setups", "import", 1, 1, " FILE"},
    {"setups", "sheet", 2, 2, " NAME|ID FILE"},
    {"setups", "publish", 2, kMaxPublished + 1, " DIR NAME|ID..."},
    {"setups", "follow", 1, 1, " URL"},
    {"setups", "unfollow", 1, 1, " NAME|URL"},
    {"setups", "feeds", 0, 0, ""},
    {"setups", "fetch", 0, 0, ""},
    {"team", "list", 0, 0, ""},
    {"team", "show", 1, 1, " CODE"},
    {"team", "apply", 1, 1, " CODE"},
};

// The setups and team actions that accept --json.
bool LibraryJson(const CliOptions& o) {
    return (o.command == "setups" || o.command == "team") &&
           (o.action == "list" || o.action == "show");
}

// The action is known and has its operands; the options that belong to one
// action are given only with it.
bool CheckLibraryCommand(const CliOptions& o, std::string& error) {
    // For setups and team the action must be in the table, the operand count in its range, and no
    // operand empty.
    const bool library = o.command == "setups" || o.command == "team";
    if (library) {
        const LibraryAction* found = nullptr;
        std::string actions;
        for (const LibraryAction& a : kLibraryActions) {
            if (o.command != a.command) continue;
            // Collects this command's actions as "list|save|..." for the message, in table order.
            actions += actions.empty() ? a.action : std::string("|") + a.action;
            if (o.action == a.action) found = &a;
        }
        if (found == nullptr) {
            // With no action at all the message reads "team needs list|show|apply"; an unknown
            // action is named and the known ones are listed.
            error = o.action.empty() ? o.command + " needs " + actions
                                     : "unknown " + o.command + " action " + o.action +
                                           " (" + actions + ")";
            return false;
        }
        if (o.operands.size() < found->least || o.operands.size() > found->most) {
            // Actions that take nothing say so; the others show their operands as the usage does,
            // such as "setups rename needs NAME|ID NEWNAME".
            error = o.command + " " + o.action + (found->most == 0 ? " takes no argument"
                                                                   : std::string(" needs") +
                                                                         found->operands);
            return false;
        }
        for (const std::string& operand : o.operands) {
            if (operand.empty()) {
                error = o.command + " " + o.action + ": an empty argument";
                return false;
            }
        }
    }
    const bool setups = o.command == "setups";
    // operands[1] exists here only because the count check above requires two operands for sheet,
    // so this check must stay after it.
    if (setups && o.action == "sheet" && !SheetFormatOfFile(o.operands[1])) {
        error = "setups sheet writes PDF or PNG: FILE must end in .pdf or .png, got '" +
                o.operands[1] + "'";
        return false;
    }
    // From here on each option that belongs to one action is refused with any other command,
    // library or not; --force with read fails here.
    if (!o.note.empty() && !(setups && o.action == "save")) {
        error = "--note belongs to setups save";
        return false;
    }
    if (o.force && !(setups && (o.action == "save" || o.action == "export"))) {
        error = "--force belongs to setups save and setups export";
        return false;
    }
    if (!o.setupName.empty() && !(setups && (o.action == "import" || o.action == "follow"))) {
        error = "--name belongs to setups import and setups follow";
        return false;
    }
    if (!o.title.empty() && !(setups && o.action == "publish")) {
        error = "--title belongs to setups publish";
        return false;
    }
    if (o.restore && o.command != "flash") {
        error = "--restore belongs to flash";
        return false;
    }
    return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, CliOptions& o, std::string& error) {
    // KOMBA_PORT is read before the arguments, so --port overrides it.
    if (const char* env = std::getenv("KOMBA_PORT")) o.port = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and skips over it; the value may be empty
        // and may begin with "-".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // A value that must not be empty; `need` says what the option takes.
        auto filledValue = [&](std::string& out, const char* need) {
            if (!value(out)) return false;
            if (out.empty()) {
                error = a + " needs " + need;
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--port") {
            if (!filledValue(o.port, "a path")) return false;
        } else if (a == "--assets") {
            // --assets, --from, --model and --note accept an empty value; the options that must
            // name something use filledValue.
            if (!value(o.assets)) return false;
        } else if (a == "--timeout") {
            if (!value(v)) return false;
            char* end = nullptr;
            // The whole text must be a number in (0, 3600]: "2.5" passes, while "", "abc", "0" and
            // "5s" fail, and NaN fails the > 0 test.
            o.timeoutSeconds = std::strtod(v.c_str(), &end);
            if (*end != '\0' || !(o.timeoutSeconds > 0) || o.timeoutSeconds > 3600) {
                error = "--timeout needs a number of seconds, got '" + v + "'";
                return false;
            }
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--set") {
            if (!value(v) || !ParseAssignment(v, "--set", o.sets, error)) return false;
        } else if (a == "--custom") {
            if (!value(v) || !ParseAssignment(v, "--custom", o.customs, error)) return false;
        } else if (a == "--rotation") {
            if (!value(v)) return false;
            // The case is folded, so "ccw" is stored as "CCW".
            for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (v != "CW" && v != "CCW") {
                error = "--rotation needs CW or CCW";
                return false;
            }
            o.rotation = v;
        } else if (a == "--defaults") {
            o.defaults = true;
        } else if (a == "--from") {
            if (!value(o.fromFile)) return false;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--model") {
            if (!value(o.model)) return false;
        } else if (a == "--url") {
            if (!filledValue(o.url, "a URL")) return false;
        } else if (a == "--update-host") {
            if (!filledValue(o.updateHost, "a host")) return false;
        } else if (a == "--data") {
            if (!filledValue(o.dataFolder, "a folder")) return false;
        } else if (a == "--note") {
            if (!value(o.note)) return false;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--name") {
            if (!filledValue(o.setupName, "a name")) return false;
        } else if (a == "--title") {
            if (!filledValue(o.title, "a text")) return false;
        } else if (a == "--restore") {
            o.restore = true;
        } else if (a == "--help" || a == "-h") {
            o.command = "help";
        } else if (a == "--version") {
            o.command = "version";
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (o.command.empty()) {
            o.command = a;
        } else if (o.command == "setups" || o.command == "team") {
            if (o.action.empty()) {
                o.action = a;
            } else {
                o.operands.push_back(a);
            }
        } else if (o.target.empty() && (o.command == "flash" || o.command == "card" ||
                                        o.command == "inspect" || o.command == "check-update")) {
            o.target = a;
        } else {
            error = "unexpected argument " + a;
            return false;
        }
    }
    if (o.command.empty()) {
        error = "no command given";
        return false;
    }
    static const char* const kCommands[] = {"ports",    "info",  "read", "send",    "help",
                                            "firmware", "flash", "card", "inspect", "check-update",
                                            "setups",   "team"};
    // --version, like --help, stands in for a command.
    bool known = o.command == "version";
    // known stays true once any name matches.
    for (const char* c : kCommands) known = known || o.command == c;
    if (!known) {
        error = "unknown command " + o.command;
        return false;
    }
    if ((o.command == "flash" || o.command == "card" || o.command == "inspect") &&
        o.target.empty()) {
        error = o.command + (o.command == "inspect" ? " needs a FILE" : " needs a NAME");
        return false;
    }
    if (o.command == "check-update" && o.target != "team" && o.target != "firmware") {
        error = "check-update needs team or firmware";
        return false;
    }
    if ((!o.url.empty() || !o.updateHost.empty()) && o.command != "check-update") {
        error = "--url and --update-host belong to check-update";
        return false;
    }
    // The library checks run before the --list, --model and edit checks, so their message wins
    // when several apply.
    if (!CheckLibraryCommand(o, error)) return false;
    if (o.list && o.command != "firmware") {
        error = "--list belongs to firmware";
        return false;
    }
    if (!o.model.empty() && o.command != "flash" && o.command != "firmware") {
        error = "--model belongs to flash and firmware";
        return false;
    }
    // Any edit option makes this a send; each of them is refused with every other command.
    const bool editing = !o.sets.empty() || !o.customs.empty() || !o.rotation.empty() ||
                         o.defaults || !o.fromFile.empty();
    if (editing && o.command != "send") {
        error = "--set, --custom, --rotation, --defaults and --from belong to send";
        return false;
    }
    if (o.json && o.command != "info" && o.command != "read" && !LibraryJson(o)) {
        error = "--json belongs to info and read, setups list|show and team list|show";
        return false;
    }
    if (o.defaults && !o.fromFile.empty()) {
        // Each replaces every value; one would silently undo the other.
        error = "--defaults and --from cannot be combined";
        return false;
    }
    // The edits are checked last, and by then they can be non-empty only for send.
    return CheckEdits(o, error);
}

}  // namespace komba
