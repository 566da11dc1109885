/*
 * Checks that ParseOptions turns a komba command line into a CliOptions record, or refuses it with
 * an error text naming the problem. Each test builds an argv through Parse and compares the fields
 * of the result. The tables hold three kinds of row: good lines with every field they should set,
 * library and team lines with their actions and operands, and refused lines with a part of the
 * expected message. The fixture clears KOMBA_PORT around every test, because the parser reads the
 * port from it when --port is absent.
 */
#include "cli/Options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

namespace komba {
namespace {

using Pairs = std::vector<std::pair<std::string, int>>;

// Gives ParseOptions the argv a shell would, with the program name first and then each argument.
// The pointers come from args, which is held by value for the whole call, so they stay valid until
// ParseOptions returns.
bool Parse(std::vector<std::string> args, CliOptions& out, std::string& error) {
    std::vector<const char*> argv{"komba"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), out, error);
}

class OptionsTest : public ::testing::Test {
protected:
    // Without this, a KOMBA_PORT set outside the test would replace the empty ports the good rows
    // expect. Clearing it after each test also keeps PortFromEnvironmentUnlessGiven from leaking
    // its value into later tests.
    void SetUp() override { unsetenv("KOMBA_PORT"); }
    void TearDown() override { unsetenv("KOMBA_PORT"); }
};

// Options may stand before or after the command. Each good line must also leave every field it
// does not name at its default: no port, a timeout of 10 seconds, flags off, and no edits.
TEST_F(OptionsTest, GoodCommandLines) {
    struct Case {
        std::vector<std::string> args;
        std::string command;
        std::string port;
        double timeout;
        bool yes, trace, json, defaults;
        // sets and customs keep each key exactly as typed and in the order given, so a number, a
        // key and a label such as 'Brake Strength' all come back unchanged.
        Pairs sets, customs;
        // rotation comes back in upper case: 'ccw' on the command line is expected as CCW.
        std::string rotation, from;
    };
    const Case cases[] = {
        {{"read"}, "read", "", 10, false, false, false, false, {}, {}, "", ""},
        {{"--port", "/dev/ttyUSB0", "--timeout", "2.5", "--yes", "--trace", "read", "--json"},
         "read",
         "/dev/ttyUSB0",
         2.5,
         true,
         true,
         true,
         false,
         {},
         {},
         "",
         ""},
        {{"info", "--json", "--port", "/dev/pts/3"},
         "info",
         "/dev/pts/3",
         10,
         false,
         false,
         true,
         false,
         {},
         {},
         "",
         ""},
        {{"ports"}, "ports", "", 10, false, false, false, false, {}, {}, "", ""},
        {{"send", "--set", "ABS=3", "--set", "5=2", "--custom", "pac3=55", "--rotation", "ccw",
          "--defaults"},
         "send",
         "",
         10,
         false,
         false,
         false,
         true,
         Pairs{{"ABS", 3}, {"5", 2}},
         Pairs{{"pac3", 55}},
         "CCW",
         ""},
        // The ends of each custom editor's list are accepted.
        {{"send", "--custom", "BoostStartRPM=15000", "--custom", "NeturalRange=2", "--custom",
          "ABS=0", "--custom", "14=60"},
         "send",
         "",
         10,
         false,
         false,
         false,
         false,
         {},
         Pairs{{"BoostStartRPM", 15000}, {"NeturalRange", 2}, {"ABS", 0}, {"14", 60}},
         "",
         ""},
        {{"send", "--from", "backup.json", "--rotation", "CW"},
         "send",
         "",
         10,
         false,
         false,
         false,
         false,
         {},
         {},
         "CW",
         "backup.json"},
        {{"--help"}, "help", "", 10, false, false, false, false, {}, {}, "", ""},
        {{"--version"}, "version", "", 10, false, false, false, false, {}, {}, "", ""},
        // A key may be the panel's label, as the racer reads it there.
        {{"send", "--set", "Brake Strength=3", "--custom", "boost-timing=55", "--set",
          "throttle_punch=2"},
         "send",
         "",
         10,
         false,
         false,
         false,
         false,
         Pairs{{"Brake Strength", 3}, {"throttle_punch", 2}},
         Pairs{{"boost-timing", 55}},
         "",
         ""},
    };
    for (const Case& c : cases) {
        // The first argument and the argument count are enough to tell the rows apart. The four
        // one-argument rows start differently, and the send rows have 10, 9, 5 and 7 arguments.
        SCOPED_TRACE(c.args.front() + " ... (" + std::to_string(c.args.size()) + " args)");
        CliOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.port, c.port);
        EXPECT_DOUBLE_EQ(o.timeoutSeconds, c.timeout);
        EXPECT_EQ(o.yes, c.yes);
        EXPECT_EQ(o.trace, c.trace);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.defaults, c.defaults);
        EXPECT_EQ(o.sets, c.sets);
        EXPECT_EQ(o.customs, c.customs);
        EXPECT_EQ(o.rotation, c.rotation);
        EXPECT_EQ(o.fromFile, c.from);
    }
}

// The library's actions, their operands and the options that belong to them.
TEST_F(OptionsTest, SetupsAndTeamCommandLines) {
    // operands are the positional words after the action, two at most here (diff and export).
    // action stays empty for a command without one, as in the flash row.
    struct Case {
        std::vector<std::string> args;
        std::string command, action;
        std::vector<std::string> operands;
        std::string data, note, name;
        bool force, json, restore;
    };
    // --data may come before the command or after the operands, and --note, --force, --name and
    // --json follow the operands.
    const Case cases[] = {
        {{"setups", "list"}, "setups", "list", {}, "", "", "", false, false, false},
        {{"--data", "/tmp/d", "setups", "list", "--json"},
         "setups", "list", {}, "/tmp/d", "", "", false, true, false},
        {{"setups", "save", "club race", "--note", "grip high", "--force"},
         "setups", "save", {"club race"}, "", "grip high", "", true, false, false},
        {{"setups", "show", "7", "--json"}, "setups", "show", {"7"}, "", "", "", false, true, false},
        {{"setups", "diff", "a", "b"}, "setups", "diff", {"a", "b"}, "", "", "", false, false,
         false},
        {{"setups", "diff", "a"}, "setups", "diff", {"a"}, "", "", "", false, false, false},
        {{"setups", "export", "a", "out.json", "--force"},
         "setups", "export", {"a", "out.json"}, "", "", "", true, false, false},
        {{"setups", "import", "in.json", "--name", "b"},
         "setups", "import", {"in.json"}, "", "", "b", false, false, false},
        {{"setups", "delete", "a", "--data", "d"}, "setups", "delete", {"a"}, "d", "", "", false,
         false, false},
        {{"team", "list", "--json"}, "team", "list", {}, "", "", "", false, true, false},
        {{"team", "apply", "12"}, "team", "apply", {"12"}, "", "", "", false, false, false},
        {{"--yes", "flash", "r-mod1.spg", "--restore"},
         "flash", "", {}, "", "", "", false, false, true},
    };
    // Many rows start alike, so the whole command line goes into the trace.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        CliOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.action, c.action);
        EXPECT_EQ(o.operands, c.operands);
        EXPECT_EQ(o.dataFolder, c.data);
        EXPECT_EQ(o.note, c.note);
        EXPECT_EQ(o.setupName, c.name);
        EXPECT_EQ(o.force, c.force);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.restore, c.restore);
    }
}

// setenv with overwrite 1 replaces any earlier value. The second parse shows that an explicit
// --port wins over the environment.
TEST_F(OptionsTest, PortFromEnvironmentUnlessGiven) {
    setenv("KOMBA_PORT", "/dev/from-env", 1);
    CliOptions fromEnv;
    std::string error;
    ASSERT_TRUE(Parse({"read"}, fromEnv, error)) << error;
    EXPECT_EQ(fromEnv.port, "/dev/from-env");

    CliOptions given;
    ASSERT_TRUE(Parse({"--port", "/dev/given", "read"}, given, error)) << error;
    EXPECT_EQ(given.port, "/dev/given");
}

// A refused line must make ParseOptions return false with an error that contains the row's
// message. The rows cover options given to a command they do not belong to, missing or empty
// values, a timeout that is zero, negative, suffixed, nan or as large as 7200, and KEY=NUMBER
// shape, where 99999999999 is refused. They also cover parameter names, with suggestions, and
// custom values.
TEST_F(OptionsTest, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of the error text
    };
    // For --custom, lying between the ends is not enough. 57 for PAC3 and 1500 for BoostStartRPM
    // fall inside their ranges yet are refused, while 55 and the list ends pass in
    // GoodCommandLines. --set ABS=0 is refused because options count from 1, while --custom ABS=0
    // means 0%.
    const Case cases[] = {
        {{}, "no command given"},
        {{"frob"}, "unknown command frob"},
        {{"read", "--bogus"}, "unknown option --bogus"},
        {{"read", "extra"}, "unexpected argument extra"},
        {{"read", "--port"}, "--port needs a value"},
        {{"--port", "", "read"}, "--port needs a path"},
        {{"check-update", "team", "--url", ""}, "--url needs a URL"},
        {{"check-update", "team", "--url"}, "--url needs a value"},
        {{"check-update", "team", "--update-host", ""}, "--update-host needs a host"},
        {{"check-update", "team", "--update-host"}, "--update-host needs a value"},
        {{"--timeout", "0", "read"}, "--timeout needs a number of seconds"},
        {{"--timeout", "-1", "read"}, "--timeout needs a number of seconds"},
        {{"--timeout", "2s", "read"}, "--timeout needs a number of seconds"},
        {{"--timeout", "nan", "read"}, "--timeout needs a number of seconds"},
        {{"--timeout", "7200", "read"}, "--timeout needs a number of seconds"},
        {{"read", "--set", "ABS=3"}, "belong to send"},
        {{"info", "--from", "x.json"}, "belong to send"},
        {{"ports", "--defaults"}, "belong to send"},
        {{"send", "--json"}, "--json belongs to info and read"},
        {{"send", "--set", "ABS"}, "--set needs KEY=NUMBER, got 'ABS'"},
        {{"send", "--set", "=3"}, "--set needs KEY=NUMBER"},
        {{"send", "--set", "ABS=x"}, "--set needs KEY=NUMBER"},
        {{"send", "--set", "ABS=99999999999"}, "--set needs KEY=NUMBER"},
        {{"send", "--custom", "ABS="}, "--custom needs KEY=NUMBER"},
        {{"send", "--set", "FOO=3"}, "unknown parameter 'FOO'"},
        {{"send", "--set", "15=1"}, "unknown parameter '15'"},
        {{"send", "--set", "0=1"}, "unknown parameter '0'"},
        {{"send", "--set", "ABS=0"}, "options are numbered from 1"},
        {{"send", "--custom", "Brake=35"}, "unknown parameter 'Brake'"},
        {{"send", "--set", "Brake=3"}, "did you mean Brake Strength (ABS), Drag Brake"},
        {{"send", "--custom", "Throtle Punch=3"}, "did you mean Throttle Punch (VTC3)?"},
        {{"send", "--custom", "throttle punch=3"}, "Throttle Punch has no custom value"},
        {{"send", "--custom", "brake-strength=101"}, "Brake Strength is one of 0% ... 100%"},
        {{"send", "--custom", "VTC3=5"}, "Throttle Punch has no custom value"},
        {{"send", "--custom", "PAC3=57"}, "Boost Timing is one of 40% ... 100%, got 57"},
        {{"send", "--custom", "PAC3=35"}, "Boost Timing is one of 40% ... 100%"},
        {{"send", "--custom", "ABS=101"}, "Brake Strength is one of 0% ... 100%, got 101"},
        {{"send", "--custom", "BoostStartRPM=1500"}, "1000RPM ... 15000RPM"},
        {{"send", "--custom", "NeturalRange=13"}, "2% ... 12%"},
        {{"send", "--custom", "SuperchargerTiming=-1"}, "0Deg ... 40Deg"},
        {{"send", "--rotation", "left"}, "--rotation needs CW or CCW"},
        {{"send", "--defaults", "--from", "x.json"}, "--defaults and --from cannot be combined"},
        {{"setups"}, "setups needs list|save|show|apply|diff|delete|export|import"},
        {{"team"}, "team needs list|show|apply"},
        {{"setups", "copy", "a"}, "unknown setups action copy"},
        {{"team", "save", "a"}, "unknown team action save"},
        {{"setups", "list", "a"}, "setups list takes no argument"},
        {{"setups", "save"}, "setups save needs NAME"},
        {{"setups", "save", "a", "b"}, "setups save needs NAME"},
        {{"setups", "diff"}, "setups diff needs NAME|ID [NAME|ID]"},
        {{"setups", "diff", "a", "b", "c"}, "setups diff needs NAME|ID [NAME|ID]"},
        {{"setups", "export", "a"}, "setups export needs NAME|ID FILE"},
        {{"setups", "show", ""}, "setups show: an empty argument"},
        {{"team", "apply"}, "team apply needs CODE"},
        {{"setups", "apply", "a", "--json"}, "--json belongs to info and read"},
        {{"team", "apply", "3", "--json"}, "--json belongs to info and read"},
        {{"setups", "show", "a", "--note", "x"}, "--note belongs to setups save"},
        {{"setups", "import", "f", "--force"}, "--force belongs to setups save and setups export"},
        {{"send", "--force"}, "--force belongs to setups save"},
        {{"setups", "save", "a", "--name", "b"}, "--name belongs to setups import and setups follow"},
        {{"read", "--restore"}, "--restore belongs to flash"},
        {{"card", "x", "--restore"}, "--restore belongs to flash"},
        {{"read", "--data", ""}, "--data needs a folder"},
        {{"setups", "list", "--data"}, "--data needs a value"},
        {{"setups", "apply", "a", "--set", "ABS=3"}, "belong to send"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        CliOptions o;
        std::string error;
        // Only a fragment is compared, so the full message may carry more, such as the suggestion
        // list of UnknownParameterText.
        EXPECT_FALSE(Parse(c.args, o, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace komba
