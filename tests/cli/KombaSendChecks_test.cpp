// What a send takes from a file, a setup or the store is held to the same
// checks as the command line, and a setup brings back everything it holds:
// `komba` against escsim, judged by escsim's state file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cli/KombaRun.h"
#include "tests/cli/Simulator.h"

namespace komba {
namespace {

using test::KombaResult;
using test::RunKomba;
using test::Simulator;
using test::WriteWholeFile;

constexpr size_t kBrakeCustomLow = 11;  // brake strength's custom value, low byte
constexpr size_t kRpmCustomHigh = 4;    // boost start RPM's custom value, high byte

// `read --json` of the simulator's default ESC with one text replaced.
std::string EditedBackup(const Simulator& esc, const std::string& from, const std::string& to) {
    const KombaResult read = RunKomba({"--port", esc.port(), "read", "--json"});
    EXPECT_EQ(read.status, 0) << read.err;
    std::string text = read.out;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The default ESC's custom bytes as `read --json` writes them.
const char kCustom[] = "\"custom\": [20, 0, 6, 0, 15, 160, 0, 15, 0, 60, 0, 75, 0, 10]";

TEST(KombaSendChecks, ACustomValueTheEscDoesNotOfferIsRefusedFromEverySource) {
    struct Case {
        const char* name;
        const char* custom;  // the backup's custom bytes
        const char* how;     // "send" (send --from) or "setup" (import, then apply)
    };
    const Case cases[] = {
        {"brake strength 200% by send --from",
         "\"custom\": [20, 0, 6, 0, 15, 160, 0, 15, 0, 60, 0, 200, 0, 10]", "send"},
        {"boost start 65535 RPM by send --from",
         "\"custom\": [20, 0, 6, 0, 255, 255, 0, 15, 0, 60, 0, 75, 0, 10]", "send"},
        {"brake strength 200% by an imported setup",
         "\"custom\": [20, 0, 6, 0, 15, 160, 0, 15, 0, 60, 0, 200, 0, 10]", "setup"},
        {"boost start 4500 RPM (between the steps) by an imported setup",
         "\"custom\": [20, 0, 6, 0, 17, 148, 0, 15, 0, 60, 0, 75, 0, 10]", "setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator esc("");
        ASSERT_TRUE(esc.ok());
        const std::map<std::string, std::string> data = {{"KOMBA_DATA", esc.File("data")}};
        const std::string file = esc.File("backup.json");
        WriteWholeFile(file, EditedBackup(esc, kCustom, c.custom));
        const auto before = esc.Held();
        KombaResult r;
        if (std::string(c.how) == "send") {
            r = RunKomba({"--port", esc.port(), "--yes", "send", "--from", file}, data);
        } else {
            const KombaResult imported =
                RunKomba({"setups", "import", file, "--name", "odd"}, data);
            ASSERT_EQ(imported.status, 0) << imported.err;
            r = RunKomba({"--port", esc.port(), "--yes", "setups", "apply", "odd"}, data);
        }
        EXPECT_NE(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("none this ESC offers"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Send OK"), std::string::npos) << r.err;
        EXPECT_EQ(esc.Held().settings, before.settings);
        EXPECT_EQ(esc.Held().custom, before.custom);
    }
}

TEST(KombaSendChecks, TheEscsOwnUnusualCustomValueIsWrittenBackAsItIs) {
    Simulator esc("custom.ABS = 150\n");
    ASSERT_TRUE(esc.ok());
    const std::string file = esc.File("backup.json");
    const KombaResult read = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    WriteWholeFile(file, read.out);
    const KombaResult r = RunKomba({"--port", esc.port(), "--yes", "send", "--from", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(esc.Held().custom[kBrakeCustomLow], 150);
}

TEST(KombaSendChecks, ASetupBringsBackItsRotationAndADamagedCustomValue) {
    Simulator saved("");  // CCW, brake strength custom 75%, boost start 4000 RPM
    ASSERT_TRUE(saved.ok());
    const std::map<std::string, std::string> data = {{"KOMBA_DATA", saved.File("data")}};
    const KombaResult cw = RunKomba({"--port", saved.port(), "--yes", "send", "--rotation", "CW"});
    ASSERT_EQ(cw.status, 0) << cw.err;
    // Kept as a file and imported, as setups travel between racers.
    const KombaResult read = RunKomba({"--port", saved.port(), "read", "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    WriteWholeFile(saved.File("race.json"), read.out);
    const KombaResult imported =
        RunKomba({"setups", "import", saved.File("race.json"), "--name", "race"}, data);
    ASSERT_EQ(imported.status, 0) << imported.err;

    // Another ESC of the same kind: counter-clockwise, and a brake strength custom
    // value a damaged write left far outside what the ESC offers.
    Simulator damaged("settings.MotorRotation = 1\ncustom.ABS = 8267\n");
    ASSERT_TRUE(damaged.ok());
    const KombaResult apply =
        RunKomba({"--port", damaged.port(), "--yes", "setups", "apply", "race"}, data);
    EXPECT_EQ(apply.status, 0) << apply.err;
    EXPECT_NE(apply.err.find("and the motor rotation"), std::string::npos) << apply.err;
    const auto held = damaged.Held();
    EXPECT_EQ(held.settings[12], 0) << "the setup's CW";
    EXPECT_EQ(held.custom[kBrakeCustomLow - 1] * 256 + held.custom[kBrakeCustomLow], 75);
    EXPECT_EQ(held.custom[kRpmCustomHigh] * 256 + held.custom[kRpmCustomHigh + 1], 4000);
}

}  // namespace
}  // namespace komba
