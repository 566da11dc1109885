// `komba read`, `send` and backups, run as programs against escsim.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setups/Json.h"
#include "sim/EscProfile.h"
#include "sim/ProfileText.h"
#include "tests/cli/JsonFields.h"
#include "tests/cli/KombaRun.h"
#include "tests/cli/Simulator.h"
#include "tests/support/EscsimProcess.h"

namespace komba {
namespace {

using test::EscsimProcess;
using test::Int;
using test::KombaResult;
using test::RunKomba;
using test::TempDir;
using test::Text;

using test::Simulator;

// Parses komba's stdout as JSON. A parse failure is recorded as a non-fatal failure showing the
// parser error and the raw output, and the value is still returned, so the field checks after it
// fail instead of crashing.
JsonValue ParsedOutput(const KombaResult& r) {
    JsonValue j;
    std::string error;
    EXPECT_TRUE(ParseJson(r.out, j, error)) << error << "\n" << r.out;
    return j;
}

// A missing key or a non-array value gives {-999}. No byte list can equal it, so the comparison
// fails and prints the sentinel. Array numbers are truncated to int.
std::vector<int> Bytes(const JsonValue& o, const char* key) {
    std::vector<int> bytes;
    const JsonValue* v = o.Find(key);
    if (v == nullptr || !v->IsArray()) return {-999};
    for (const JsonValue& b : v->items()) bytes.push_back(static_cast<int>(b.number()));
    return bytes;
}

// n is the 1-based parameter number. Unless "parameters" is an array of exactly 14 entries, this
// returns the empty static value, so Int and Text lookups on it fail rather than index out of
// range. The static object keeps the returned reference valid after the call.
const JsonValue& Parameter(const JsonValue& j, int n) {
    static const JsonValue kMissing;
    const JsonValue* params = j.Find("parameters");
    if (params == nullptr || !params->IsArray() || params->items().size() != 14) return kMissing;
    return params->items()[static_cast<size_t>(n - 1)];
}

// An ESC unlike the simulator's default in nearly every field. Per parameter, in
// number order: the stored codes of the three dumps, and what the tool must show.
struct ProfileParameter {
    // Name used after the "settings.", "defaults." and "counts." prefixes in the profile text and
    // expected as the JSON "key".
    const char* key;
    // Bytes stored in the settings, defaults and counts dumps.
    int code, defaultCode, count;
    // Options the tool must report for the stored code and for the default code. For example,
    // Runningmode code 3 is shown as option 4.
    int option, defaultOption;
    // Value text expected for the current option. It is empty where the option lies beyond the
    // parameter's text list.
    const char* text;
};
// Row n-1 is parameter n. The checking loop indexes this table by parameter number, so the rows
// must stay in number order.
const ProfileParameter kOddParameters[14] = {
    {"Runningmode", 3, 2, 4, 4, 3, "Forward with reverse after 'Full Stop'"},
    {"ThresholdVCellLiPoCutoff", 47, 38, 6, 6, 1, "No Protection"},  // '/' and '&'
    {"PAC3", 7, 0, 8, 8, 1, "100%"},
    {"VTC3", 10, 9, 11, 11, 1, ""},  // beyond the text list
    {"ABS", 6, 0, 11, 7, 1, "60%"},
    {"PercentDragBrake", 9, 3, 10, 10, 4, "Custom: 35%"},
    {"ThrottlePercentReverse", 0, 8, 9, 1, 9, "20%"},
    {"NeturalRange", 5, 4, 6, 6, 5, "12%"},
    {"OverHeatProtection", 1, 1, 2, 2, 2, "Disable"},
    {"SuperchargerSlopeRate", 6, 7, 7, 7, 8, "Instant"},
    {"SuperchargerTiming", 9, 8, 10, 10, 9, "Custom 25"},
    {"BoostStartRPM", 2, 7, 9, 3, 8, "5000 RPM"},
    {"SuperchargerDelay", 5, 8, 9, 6, 9, "0.5s"},
    {"BoostTimingAcceleration", 8, 0, 9, 9, 1, "Custom 45%"},
};

// Builds the escsim profile text. It holds fixed identification, live readings, rotation and
// custom values, then three lines per table row. Custom values are decimal and show up in the read
// as big-endian byte pairs, e.g. BoostStartRPM 6000 = 0x1770 gives 0x17, 0x70, and custom_default
// 7680 = 0x1E00 gives 30, 0.
std::string OddProfile() {
    std::string p =
        "version = \"V5.2-7X\"\n"
        "firmware = \"MOD2B\"\n"
        "product_id = 0x1a\n"
        "lot_id1 = 7\n"
        "lot_id2 = 0xfe\n"
        "checksum1 = a0b1\n"
        "checksum2 = 00ff\n"
        "temperature = 47\n"
        "voltage = 118\n"
        "settings.MotorRotation = 0\n"
        "defaults.MotorRotation = 1\n"
        "counts.MotorRotation = 2\n"
        "custom.BoostTimingAcceleration = 45\n"
        "custom_second.BoostTimingAcceleration = 3\n"
        "custom.NeturalRange = 9\n"
        "custom_second.NeturalRange = 7\n"
        "custom.BoostStartRPM = 6000\n"
        "custom.SuperchargerTiming = 25\n"
        "custom.PAC3 = 85\n"
        "custom.ABS = 90\n"
        "custom.PercentDragBrake = 35\n"
        "custom_default.BoostTimingAcceleration = 7680\n"
        "custom_default.BoostStartRPM = 5000\n"
        "custom_default.SuperchargerTiming = 12\n"
        "custom_default.PAC3 = 70\n"
        "custom_default.ABS = 90\n"
        "custom_default.PercentDragBrake = 20\n";
    // Appends 14 × 3 = 42 lines after the fixed ones, one each for the settings, defaults and
    // counts dumps.
    for (const ProfileParameter& q : kOddParameters) {
        p += std::string("settings.") + q.key + " = " + std::to_string(q.code) + "\n";
        p += std::string("defaults.") + q.key + " = " + std::to_string(q.defaultCode) + "\n";
        p += std::string("counts.") + q.key + " = " + std::to_string(q.count) + "\n";
    }
    return p;
}

// Reads the odd profile as JSON and checks every identification field, both custom byte lists and
// all 14 parameters against kOddParameters; a read must also send no write frames.
TEST(KombaRead, JsonReproducesTheProfile) {
    Simulator esc(OddProfile());
    ASSERT_TRUE(esc.ok());
    KombaResult r = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of stderr is compared, so any extra warning during the read fails the test.
    EXPECT_EQ(r.err, "Read OK\n");
    const JsonValue j = ParsedOutput(r);

    EXPECT_EQ(Text(j, "version"), "V5.2-7X");
    EXPECT_EQ(Int(j, "versionMarker"), 0);  // no "-0" in the version
    EXPECT_EQ(Text(j, "firmwareName"), "MOD2B");
    EXPECT_EQ(Int(j, "profile"), 4);  // MOD2
    EXPECT_EQ(Int(j, "productId"), 0x1a);
    EXPECT_EQ(Int(j, "lotId1"), 7);
    EXPECT_EQ(Int(j, "lotId2"), 0xfe);
    EXPECT_EQ(Text(j, "checksum1"), "a0b1");
    EXPECT_EQ(Text(j, "checksum2"), "00ff");
    // Temperature 47 is shown with one decimal. Voltage 118 is in tenths, so it shows as 11.8.
    EXPECT_EQ(Text(j, "temperature"), "47.0");
    EXPECT_EQ(Text(j, "voltage"), "11.8");
    EXPECT_EQ(Int(j, "rotation"), 0);
    EXPECT_EQ(Text(j, "rotationText"), "CW");
    // 245 order: initial brake and neutral range (value, second byte sent as 0),
    // then boost start RPM, turbo timing, boost timing, brake strength, drag brake.
    EXPECT_EQ(Bytes(j, "custom"),
              (std::vector<int>{45, 0, 9, 0, 0x17, 0x70, 0, 25, 0, 85, 0, 90, 0, 35}));
    // 212 pairs: initial brake, boost start RPM, turbo timing, boost timing, brake
    // strength, drag brake.
    EXPECT_EQ(Bytes(j, "customDefault"),
              (std::vector<int>{30, 0, 0x13, 0x88, 0, 12, 0, 70, 0, 90, 0, 20}));

    // SCOPED_TRACE adds the key to any failure in this loop. "option" and "current" must both
    // equal the held option.
    for (int n = 1; n <= 14; ++n) {
        const ProfileParameter& q = kOddParameters[n - 1];
        SCOPED_TRACE(q.key);
        const JsonValue& p = Parameter(j, n);
        EXPECT_EQ(Int(p, "number"), n);
        EXPECT_EQ(Text(p, "key"), q.key);
        EXPECT_EQ(Int(p, "option"), q.option);
        EXPECT_EQ(Int(p, "current"), q.option);
        EXPECT_EQ(Int(p, "default"), q.defaultOption);
        EXPECT_EQ(Int(p, "count"), q.count);
        EXPECT_EQ(Text(p, "text"), q.text);
    }
    EXPECT_EQ(Text(Parameter(j, 5), "label"), "Brake Strength");
    EXPECT_EQ(Text(Parameter(j, 14), "label"), "Initial Brake");
    EXPECT_TRUE(esc.WriteFrames().empty());
}

// Checks whole lines of the plain table, so column widths matter. Product id 0x1a is 26, split as
// 1 and 10, and lot2 0xfe is 254. The VTC3 line ends right after 11/11 because its text is empty.
TEST(KombaRead, TableShowsTheValueTexts) {
    Simulator esc(OddProfile());
    ASSERT_TRUE(esc.ok());
    KombaResult r = RunKomba({"--port", esc.port(), "read"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"Version:      V5.2-7X\n", "Firmware:     MOD2B (profile 4)\n",
          "Product id:   26 (family 1, variant 10)   lot 7/254\n", "Checksums:    a0b1 00ff\n",
          " 6  PercentDragBrake           Drag Brake                 10/10   Custom: 35%\n",
          " 4  VTC3                       Throttle Punch             11/11\n",
          "     MotorRotation              Motor Rotation                     CW\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
}

TEST(KombaInfo, JsonHasTheIdentificationAndLiveValues) {
    Simulator esc(OddProfile());
    ASSERT_TRUE(esc.ok());
    KombaResult r = RunKomba({"--port", esc.port(), "info", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const JsonValue j = ParsedOutput(r);
    EXPECT_EQ(Text(j, "version"), "V5.2-7X");
    EXPECT_EQ(Text(j, "firmwareName"), "MOD2B");
    EXPECT_EQ(Int(j, "profile"), 4);
    EXPECT_EQ(Int(j, "productId"), 0x1a);
    EXPECT_EQ(Int(j, "lotId2"), 0xfe);
    EXPECT_EQ(Text(j, "checksum1"), "a0b1");
    EXPECT_EQ(Text(j, "checksum2"), "00ff");
    // The Fahrenheit value follows 47 × 9/5 + 32 = 116.6, shown rounded as 117.
    EXPECT_EQ(Text(j, "temperature"), "47.0 C / 117 F");  // the monitor's format
    EXPECT_EQ(Text(j, "voltage"), "11.8");
}

// The default ESC turned clockwise, so that every requested change is a change.
const char kClockwiseProfile[] = "settings.MotorRotation = 0\n";

// One send combines an option edit, a custom value and a rotation. The simulator's stored state is
// then checked byte by byte, and a fresh read must decode it back.
TEST(KombaSend, WritesTheEditsAndAReadShowsThem) {
    Simulator esc(kClockwiseProfile);
    ASSERT_TRUE(esc.ok());
    KombaResult sent = RunKomba({"--port", esc.port(), "send", "--set", "ABS=3", "--custom",
                                 "PAC3=55", "--rotation", "CCW"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.err.find("Send OK"), std::string::npos) << sent.err;

    const sim::EscProfile held = esc.Held();
    EXPECT_EQ(held.settings[4], 2);  // brake strength, byte 4: option 3
    EXPECT_EQ(held.settings[6], 8);  // boost timing, byte 6: the custom option 9
    EXPECT_EQ(held.custom[8], 0);    // its custom value, high byte first
    EXPECT_EQ(held.custom[9], 55);
    EXPECT_EQ(held.settings[12], 1);  // rotation CCW
    // Everything else was written back as it was.
    sim::EscProfile expected = sim::DefaultProfile();
    expected.settings[4] = 2;
    expected.settings[6] = 8;
    expected.custom[9] = 55;
    EXPECT_EQ(held.settings, expected.settings);
    EXPECT_EQ(held.custom, expected.custom);

    KombaResult read = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    const JsonValue j = ParsedOutput(read);
    // Option 3 of brake strength reads back as "20%". PAC3 moved to its custom option 9, whose
    // text carries the value 55.
    EXPECT_EQ(Int(Parameter(j, 5), "option"), 3);
    EXPECT_EQ(Text(Parameter(j, 5), "text"), "20%");
    EXPECT_EQ(Int(Parameter(j, 3), "option"), 9);
    EXPECT_EQ(Text(Parameter(j, 3), "text"), "Custom: 55%");
    EXPECT_EQ(Int(j, "rotation"), 1);
    EXPECT_EQ(Text(j, "rotationText"), "CCW");
}

TEST(KombaSend, BackupRestoresTheSettings) {
    // An empty profile leaves the simulator at DefaultProfile, which the final checks compare
    // against.
    Simulator esc("");
    ASSERT_TRUE(esc.ok());
    KombaResult backup = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string file = esc.File("backup.json");
    // The backup is the read --json output stored verbatim. send --from takes exactly this format.
    test::WriteWholeFile(file, backup.out);

    KombaResult changed = RunKomba({"--port", esc.port(), "send", "--custom", "ABS=35", "--custom",
                                    "BoostStartRPM=9000", "--set", "Runningmode=4", "--set",
                                    "VTC3=2", "--rotation", "CW"});
    ASSERT_EQ(changed.status, 0) << changed.err;
    KombaResult between = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(between.status, 0) << between.err;
    // Without this check an edit list that changed nothing would let the restore pass trivially.
    ASSERT_NE(between.out, backup.out);

    KombaResult restored = RunKomba({"--port", esc.port(), "send", "--from", file});
    ASSERT_EQ(restored.status, 0) << restored.err;
    KombaResult after = RunKomba({"--port", esc.port(), "read", "--json"});
    ASSERT_EQ(after.status, 0) << after.err;
    // The restore must reproduce the backup's JSON exactly and put the default settings and custom
    // bytes back.
    EXPECT_EQ(after.out, backup.out);
    EXPECT_EQ(esc.Held().settings, sim::DefaultProfile().settings);
    EXPECT_EQ(esc.Held().custom, sim::DefaultProfile().custom);
}

TEST(KombaSend, BackupFromAnotherKindOfEscIsRefused) {
    Simulator first("");
    ASSERT_TRUE(first.ok());
    KombaResult backup = RunKomba({"--port", first.port(), "read", "--json"});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string file = first.File("backup.json");
    test::WriteWholeFile(file, backup.out);

    // Same settings, but brake strength has no custom option on this one.
    Simulator other("counts.ABS = 11\nsettings.ABS = 3\n");
    ASSERT_TRUE(other.ok());
    const sim::EscProfile before = other.Held();
    // The backup lists 12 options for brake strength, but this ESC counts 11. The whole send is
    // refused with status 1 before any frame goes out, and the held profile stays equal to the
    // copy taken before.
    KombaResult r = RunKomba({"--port", other.port(), "send", "--from", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("another kind: Brake Strength has 12 options there and 11 on this ESC"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_TRUE(other.WriteFrames().empty());
    EXPECT_EQ(other.Held(), before);
}

TEST(KombaSend, AnEditThisEscCannotTakeWritesNothing) {
    Simulator esc("counts.ABS = 11\nsettings.ABS = 3\n");
    ASSERT_TRUE(esc.ok());
    struct Case {
        std::vector<std::string> edits;
        const char* error;
    };
    const Case cases[] = {
        {{"--set", "ABS=12"}, "Brake Strength takes an option from 1 to 11; nothing was written"},
        {{"--custom", "ABS=35"}, "this ESC offers no custom value for Brake Strength"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Each case also asks for a rotation, so the run has an edit it could write. The refused
        // edit must still stop the whole send.
        std::vector<std::string> args{"--port", esc.port(), "send", "--rotation", "CW"};
        args.insert(args.end(), c.edits.begin(), c.edits.end());
        KombaResult r = RunKomba(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // This is checked once after both cases, so neither run may have written anything.
    EXPECT_TRUE(esc.WriteFrames().empty());
}

}  // namespace
}  // namespace komba
