// `komba` against ESCs that use the freedom their protocol leaves them: codes
// outside the catalogue, counts it does not expect, invalid checksum words, a
// first reply byte that is not the command, texts with odd bytes. Each device
// state is one row: what `info`, `read` and `read --json` show, and that `send`
// (without edits and with one), `setups save` and `setups apply` end well and
// leave every item nobody changed exactly as the ESC had it (escsim's state
// file is the judge).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "setups/Json.h"
#include "tests/cli/JsonFields.h"
#include "tests/cli/KombaRun.h"
#include "tests/cli/Simulator.h"

namespace komba {
namespace {

using test::Int;
using test::KombaResult;
using test::ReadWholeFile;
using test::RunKomba;
using test::Simulator;
using test::Text;

struct Row {
    const char* state;
    std::string profile;
    std::vector<std::string> shown;  // lines or parts of lines of `info` and `read`
    // read --json: a parameter's number (0: the top level), a member, its value
    struct Field {
        int parameter;
        const char* member;
        std::string text;  // compared as text; numbers as their decimal text
    };
    std::vector<Field> json;
    std::vector<std::string> kept;  // what a send without edits keeps as the ESC had it
};

std::string UnusualEsc() { return ReadWholeFile(KOMBA_SIM_PROFILES_DIR "/unusual.esc"); }

std::vector<Row> Rows() {
    return {
        {"cut-off code outside the six characters",
         "settings.ThresholdVCellLiPoCutoff = 48\n",
         {"Voltage Cutoff             0/6     Unrecognised"},
         {{2, "option", "0"}, {2, "code", "48"}, {2, "text", ""}},
         {"Voltage Cutoff"}},
        {"throttle punch beyond its count",
         "settings.VTC3 = 10\ncounts.VTC3 = 9\n",
         {"Throttle Punch             11/9    Unrecognised"},
         {{4, "option", "11"}, {4, "code", "10"}},
         {"Throttle Punch"}},
        {"rotation byte 2",
         "settings.MotorRotation = 2\n",
         {"Motor Rotation                     Unrecognised"},
         {{0, "rotation", "4"}, {0, "rotationText", ""}, {0, "rotationCode", "2"}},
         {"Motor Rotation"}},
        {"custom RPM off the editor's grid",
         "custom.BoostStartRPM = 4500\n",
         {"Boost Start RPM            9/9     Custom 4500RPM"},
         {{12, "text", "Custom 4500RPM"}},
         {}},
        {"custom brake strength above the editor's range",
         "custom.ABS = 150\n",
         {"Brake Strength             12/12   Custom: 150%"},
         {{5, "text", "Custom: 150%"}},
         {}},
        {"first checksum word marked invalid",
         "checksum1_mark = 0\n",
         {"Checksums:    - 051a"},
         {{0, "checksum1", ""}, {0, "checksum2", "051a"}},
         {}},
        {"second checksum word with another first byte",
         "checksum2_echo = 0\n",
         {"Checksums:    5a3c -"},
         {{0, "checksum1", "5a3c"}, {0, "checksum2", ""}},
         {}},
        {"first byte 0 in every reply",
         "reply_lead = 0\n",
         {"Voltage Cutoff             4/6     3.2V/Cell"},
         {{2, "option", "4"}},
         {}},
        {"no custom values",
         "has_custom = 0\nsettings.ABS = 4\nsettings.BoostStartRPM = 2\n",
         {"Brake Strength             5/12    40%"},
         {{0, "custom", "[0,0,0,0,0,0,0,0,0,0,0,0,0,0]"}},
         {}},
        {"version and name with odd bytes",
         "version = \"V4.1-0\\x07\"\nfirmware = \"MOD1\\xe9\"\n",
         {"Version:      V4.1-0?", "Firmware:     MOD1? (profile 1)"},
         {{0, "version", "V4.1-0?"}, {0, "profile", "1"}},
         {}},
        {"unusual.esc, all of it at once",
         UnusualEsc(),
         {"Voltage Cutoff             0/6     Unrecognised", "Checksums:    - 051a",
          "Boost Start RPM            9/9     Custom 4500RPM"},
         {{0, "rotationCode", "2"}, {2, "code", "48"}, {5, "text", "Custom: 150%"}},
         {"Motor Rotation", "Voltage Cutoff", "Throttle Punch"}},
    };
}

std::string FieldText(const JsonValue& j, const Row::Field& f) {
    const JsonValue* o = &j;
    if (f.parameter > 0) {
        const JsonValue* params = j.Find("parameters");
        if (params == nullptr || params->items().size() != 14) return "<no parameters>";
        o = &params->items()[static_cast<size_t>(f.parameter - 1)];
    }
    const JsonValue* v = o->Find(f.member);
    if (v == nullptr) return "<missing>";
    if (v->IsString()) return v->string();
    if (v->IsNumber()) return std::to_string(static_cast<long long>(v->number()));
    std::string flat;
    for (char c : v->Write()) {
        if (c != '\n' && c != ' ') flat += c;
    }
    return flat;
}

std::string SendOk(const std::vector<std::string>& kept) {
    std::string text = "Send OK\n";
    for (const std::string& k : kept) text += k + " kept as the ESC had it\n";
    return text;
}

struct Held {
    std::array<uint8_t, 17> settings;
    std::array<uint8_t, 14> custom;
};
Held HeldBy(const Simulator& esc) {
    const sim::EscProfile p = esc.Held();
    return {p.settings, p.custom};
}

TEST(KombaUnusual, EveryCommandTakesTheEscAsItIsAndKeepsWhatNobodyChanged) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.state);
        Simulator esc(row.profile);
        ASSERT_TRUE(esc.ok());
        const std::string port = esc.port();
        // One store for the row: the setup saved is the one applied.
        const std::map<std::string, std::string> data = {{"KOMBA_DATA", esc.File("data")}};

        const KombaResult info = RunKomba({"--port", port, "info"});
        EXPECT_EQ(info.status, 0) << info.err;
        const KombaResult read = RunKomba({"--port", port, "read"});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_NE(read.err.find("Read OK"), std::string::npos) << read.err;
        for (const std::string& line : row.shown) {
            EXPECT_NE((info.out + read.out).find(line), std::string::npos)
                << line << "\nin:\n" << info.out << read.out;
        }
        const KombaResult json = RunKomba({"--port", port, "read", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        JsonValue j;
        std::string error;
        ASSERT_TRUE(ParseJson(json.out, j, error)) << error;
        for (const Row::Field& f : row.json) {
            EXPECT_EQ(FieldText(j, f), f.text) << f.parameter << "." << f.member;
        }

        // A send without edits: nothing the ESC holds changes.
        const Held before = HeldBy(esc);
        const KombaResult same = RunKomba({"--port", port, "--yes", "send"});
        EXPECT_EQ(same.status, 0) << same.err;
        EXPECT_NE(same.err.find(SendOk(row.kept)), std::string::npos) << same.err;
        EXPECT_EQ(HeldBy(esc).settings, before.settings);
        EXPECT_EQ(HeldBy(esc).custom, before.custom);

        // One edit: turbo slope to its fifth option (code 4), nothing else.
        const KombaResult edit = RunKomba(
            {"--port", port, "--yes", "send", "--set", "SuperchargerSlopeRate=5"});
        EXPECT_EQ(edit.status, 0) << edit.err;
        Held edited = before;
        edited.settings[16] = 4;
        EXPECT_EQ(HeldBy(esc).settings, edited.settings);
        EXPECT_EQ(HeldBy(esc).custom, edited.custom);

        // A setup saved from this ESC and applied again after another edit
        // brings back exactly what it held.
        const KombaResult save = RunKomba({"--port", port, "setups", "save", "as held"}, data);
        EXPECT_EQ(save.status, 0) << save.err;
        const KombaResult other = RunKomba(
            {"--port", port, "--yes", "send", "--set", "SuperchargerSlopeRate=2"});
        EXPECT_EQ(other.status, 0) << other.err;
        const KombaResult apply =
            RunKomba({"--port", port, "--yes", "setups", "apply", "as held"}, data);
        EXPECT_EQ(apply.status, 0) << apply.err;
        EXPECT_NE(apply.err.find("Send OK"), std::string::npos) << apply.err;
        EXPECT_EQ(HeldBy(esc).settings, edited.settings);
        EXPECT_EQ(HeldBy(esc).custom, edited.custom);
    }
}

}  // namespace
}  // namespace komba
