// ESCs whose replies are unusual but steady: codes outside the catalogue,
// counts beyond it, invalid checksum words, a first reply byte that does not
// repeat the command. They read the same twice, so they are the ESC's truth:
// the identification and the read take them as they are decoded, and a send
// writes back exactly what the user did not change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "settings/flows/SettingsFlows.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

// Command codes of the two checksum word reads. The reshapers below use them either to damage only
// those replies or to leave them alone.
constexpr uint8_t kChecksum1 = 208;
constexpr uint8_t kChecksum2 = 209;

// A line that leaves every reply whole but has the ESC fill it its own way.
using Reshape = std::function<void(const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply)>;

// One unusual but steady ESC. Profile edits the simulated ESC before the link is built, and
// reshape rewrites its replies in flight. Shows is run after identification, after the read and
// after the send. Kept lists, in order, the items that the send without edits reports as kept.
struct Row {
    const char* state;                   // the device state, in words
    void (*profile)(sim::EscProfile&);   // how the simulated ESC differs from the default
    Reshape reshape;                     // nullptr: replies as the simulator gives them
    // What the record must show after identification and after a read.
    std::function<void(const EscSettings&, const std::string& row)> shows;
    std::vector<std::string> kept;  // items the no-edit send keeps as the ESC had them
};

// Used by rows whose oddity lies only in the replies, so the simulated ESC keeps the default
// profile.
void NoChange(sim::EscProfile&) {}

const Row kRows[] = {
    {"cut-off code outside the six characters",
     [](sim::EscProfile& p) { p.settings[1] = 48; },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // Byte 48 decodes to no known cut-off, so the record holds index 0 with no text rather
         // than a guessed option.
         EXPECT_EQ(s.current[2], 0) << row;
         EXPECT_EQ(ValueText(2, s.current[2], s), "") << row;
     },
     {"Voltage Cutoff"}},
    {"throttle punch code beyond its count",
     [](sim::EscProfile& p) {
         // A stored code of 10 with a count of 9 still becomes option 11, one above the code, even
         // though that is past the count.
         p.counts[7] = 9;
         p.settings[7] = 10;
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) { EXPECT_EQ(s.current[4], 11) << row; },
     {"Throttle Punch"}},
    {"running mode code beyond a count of 3",
     [](sim::EscProfile& p) {
         // Likewise code 3 with a count of 3 becomes option 4.
         p.counts[3] = 3;
         p.settings[3] = 3;
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) { EXPECT_EQ(s.current[1], 4) << row; },
     {"Running Mode"}},
    {"a count above the catalogue's",
     [](sim::EscProfile& p) { p.counts[4] = 13; },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // The reported count of 13 is taken as it is. The default code then reads as option 12,
         // which here is not the custom option.
         EXPECT_EQ(s.optionCount[5], 13) << row;
         EXPECT_EQ(s.current[5], 12) << row;
         EXPECT_FALSE(s.IsCustom(5)) << row;
     },
     {}},
    {"rotation byte 2",
     [](sim::EscProfile& p) { p.settings[12] = 2; },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // A rotation byte of 2 is held as 4 with empty text, and the send keeps it as the ESC had
         // it.
         EXPECT_EQ(s.rotation, 4) << row;
         EXPECT_EQ(s.rotationText, "") << row;
     },
     {"Motor Rotation"}},
    {"custom RPM off the editor's grid",
     [](sim::EscProfile& p) {
         // The two custom bytes form one big-endian number: 0x11 * 256 + 0x94 = 4500.
         p.custom[4] = 0x11;  // 4500 RPM
         p.custom[5] = 0x94;
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         EXPECT_EQ(s.CustomValue(12), 4500) << row;
         EXPECT_EQ(ValueText(12, s.current[12], s), "Custom 4500RPM") << row;
         // The editor offers no 4500 entry. Its preselection lands on the 4000RPM entry while the
         // shown value stays 4500.
         EXPECT_EQ(CustomEditorEntries(12)[static_cast<size_t>(
                       CustomEditorPreselection(12, s.CustomValue(12)))],
                   "4000RPM")
             << row;
     },
     {}},
    {"custom brake strength above the editor's range",
     [](sim::EscProfile& p) {
         p.custom[10] = 0;
         p.custom[11] = 150;
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // A custom value beyond the editor's range is still reported exactly as the ESC holds it.
         EXPECT_EQ(s.CustomValue(5), 150) << row;
     },
     {}},
    {"no custom values (245 byte 1 = 0)",
     [](sim::EscProfile& p) {
         p.hasCustom = false;
         p.settings[4] = 4;   // no item at its custom option
         p.settings[15] = 2;
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // With no custom values on the ESC, the record's custom array stays all zero after every
         // step.
         EXPECT_EQ(s.custom, (std::array<uint8_t, 14>{})) << row;
     },
     {}},
    {"version and name with unusual bytes",
     [](sim::EscProfile& p) {
         p.version = "V4.1-0\x07";
         p.firmware = "MOD1\x01\xe9";
     },
     nullptr,
     [](const EscSettings& s, const std::string& row) {
         // Each byte the text cannot show becomes '?', and the odd firmware name still selects its
         // profile.
         EXPECT_EQ(s.versionText, "V4.1-0?") << row;
         EXPECT_EQ(s.firmwareName, "MOD1??") << row;
         EXPECT_EQ(s.profile, kProfileMod1) << row;
     },
     {}},
    {"first checksum word marked invalid",
     NoChange,
     [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
         // Only the fourth byte of the first checksum reply is altered. The test expects that word
         // alone to show no text while the second word is still shown.
         if (frame.size() == 1 && frame[0] == kChecksum1 && reply.size() == 4) reply[3] = 0;
     },
     [](const EscSettings& s, const std::string& row) {
         EXPECT_EQ(s.checksum1Text, "") << row;
         EXPECT_EQ(s.checksum2Text, "051a") << row;
     },
     {}},
    {"second checksum word with another first byte",
     NoChange,
     [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
         // The first byte of the second checksum reply no longer repeats its command, so that word
         // is dropped.
         if (frame.size() == 1 && frame[0] == kChecksum2 && reply.size() == 4) reply[0] = 0;
     },
     [](const EscSettings& s, const std::string& row) {
         EXPECT_EQ(s.checksum1Text, "5a3c") << row;
         EXPECT_EQ(s.checksum2Text, "") << row;
     },
     {}},
    {"first byte 0 in every reply but the checksums",
     NoChange,
     [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
         // Checksum replies are spared, so their first byte still counts, as the row above shows.
         // Every other reply loses its command byte and must still decode; the empty check guards
         // the write to byte 0.
         if (reply.empty() || frame[0] == kChecksum1 || frame[0] == kChecksum2) return;
         reply[0] = 0;
     },
     [](const EscSettings& s, const std::string& row) {
         EXPECT_EQ(s.current[2], 4) << row;
         EXPECT_EQ(s.checksum2Text, "051a") << row;
     },
     {}},
};

struct Held {
    std::array<uint8_t, 17> settings;
    std::array<uint8_t, 14> custom;
    // EXPECT_TRUE compares whole snapshots, so Held needs its own equality.
    bool operator==(const Held& o) const { return settings == o.settings && custom == o.custom; }
};
Held HeldBy(const SimLink& t) { return {t.esc.Profile().settings, t.esc.Profile().custom}; }

// For example, {"Voltage Cutoff"} gives "Send OK\nVoltage Cutoff kept as the ESC had it", and an
// empty list gives just "Send OK".
std::string KeptMessage(const std::vector<std::string>& kept) {
    std::string text = "Send OK";
    for (const std::string& k : kept) text += "\n" + k + " kept as the ESC had it";
    return text;
}

// The holder owns the link, so the returned pointer lives only as long as the holder does. Damage
// is installed only when the row gives a reshape.
SimLink* Make(const Row& row, std::unique_ptr<SimLink>& holder) {
    sim::EscProfile p = sim::DefaultProfile();
    row.profile(p);
    holder = std::make_unique<SimLink>(p);
    if (row.reshape) holder->channel.damage = row.reshape;
    return holder.get();
}

TEST(UnusualEsc, IdentifiesReadsAndSendsBackWhatItHolds) {
    for (const Row& row : kRows) {
        std::unique_ptr<SimLink> holder;
        SimLink& t = *Make(row, holder);
        t.Ticks(1);
        // On failure the monitor's identifyProblem is printed, so the row that did not identify
        // can be told apart.
        ASSERT_EQ(t.link.monitor().identified, 1)
            << row.state << ": " << t.link.monitor().identifyProblem;
        EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown) << row.state;
        row.shows(t.link.settings, std::string(row.state) + " (identified)");

        t.host.messages.clear();
        const FlowResult read = ReadSettings(t.link);
        EXPECT_EQ(read.outcome, FlowOutcome::Done) << row.state << ": " << read.failedItem;
        EXPECT_EQ(t.host.messages, std::vector<std::string>{"Read OK"}) << row.state;
        row.shows(t.link.settings, std::string(row.state) + " (read)");

        // Snapshot of the simulated ESC. A send without edits must leave every settings and custom
        // byte exactly as it was.
        const Held before = HeldBy(t);
        t.host.messages.clear();
        const FlowResult sent = SendSettings(t.link);
        EXPECT_EQ(sent.outcome, FlowOutcome::Done) << row.state << ": " << sent.failedItem;
        EXPECT_EQ(sent.keptAsHeld, row.kept) << row.state;
        EXPECT_EQ(t.host.messages, std::vector<std::string>{KeptMessage(row.kept)}) << row.state;
        EXPECT_TRUE(HeldBy(t) == before) << row.state << ": the send changed what nobody chose";
        // The record still shows what the ESC holds.
        row.shows(t.link.settings, std::string(row.state) + " (after the send)");
    }
}

TEST(UnusualEsc, AnEditIsWrittenAndEverythingElseKept) {
    for (const Row& row : kRows) {
        std::unique_ptr<SimLink> holder;
        SimLink& t = *Make(row, holder);
        t.Ticks(1);
        ASSERT_EQ(t.link.monitor().identified, 1) << row.state;
        // Turbo slope from its third to its fifth option: code 2 becomes 4.
        ASSERT_EQ(t.link.settings.current[10], 4) << row.state;
        t.link.settings.edited[10] = 5;
        t.link.settings.changed[10] = true;
        // The snapshot is taken after identification, and only byte 16 is expected to change. Each
        // row's oddity must therefore survive a send that edits something else.
        Held expected = HeldBy(t);
        expected.settings[16] = 4;
        const FlowResult sent = SendSettings(t.link);
        EXPECT_EQ(sent.outcome, FlowOutcome::Done) << row.state << ": " << sent.failedItem;
        EXPECT_TRUE(HeldBy(t) == expected) << row.state;
        // After the send the record takes the edited option as the ESC's current one.
        EXPECT_EQ(t.link.settings.current[10], 5) << row.state;
    }
}

TEST(UnusualEsc, AChangedUnknownItemIsWrittenAsChosen) {
    sim::EscProfile p = sim::DefaultProfile();
    p.settings[1] = 48;   // an unknown cut-off
    p.settings[12] = 2;   // an unknown rotation
    SimLink t(p);
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().identified, 1);
    // Marked changed, so option 3 is written even though the held code was unknown; the ESC then
    // stores 42.
    t.link.settings.edited[2] = 3;  // 3.0V/Cell
    t.link.settings.changed[2] = true;
    t.link.settings.ToggleRotation();  // an unknown rotation toggles to CW
    const FlowResult sent = SendSettings(t.link);
    EXPECT_EQ(sent.outcome, FlowOutcome::Done) << sent.failedItem;
    // Both unknown items were chosen by the user, so nothing is reported as kept.
    EXPECT_TRUE(sent.keptAsHeld.empty());
    EXPECT_EQ(t.esc.Profile().settings[1], 42);
    // The toggled rotation is written as byte 0, which the record shows as "CW".
    EXPECT_EQ(t.esc.Profile().settings[12], 0);
    EXPECT_EQ(t.link.settings.current[2], 3);
    EXPECT_EQ(t.link.settings.rotationText, "CW");
}

}  // namespace
}  // namespace komba::test
