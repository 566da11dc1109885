// The keyboard commands of the firmware workflow: F, P, U, K, 1 and 2.
#include <gtest/gtest.h>

#include <fstream>

#include "firmware/flows/FirmwareUpdate.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

// A simulated ESC link with the firmware and ESC-type choosers and a temporary asset folder. The
// context is built from these, with the folder path given a trailing slash.
struct Keys : SimLink {
    explicit Keys(bool internal, sim::EscProfile p = Profile())
        : SimLink(std::move(p)), context(link, chooser, escType, dir.path() + "/") {
        // The mode is set before the first tick, and every host question is answered Yes.
        link.internalMode = internal;
        host.defaultAnswer = true;
        Ticks(1);
    }
    // The default simulated ESC, changed to an R model with product id 0xD8; the model-change
    // tests start from it and alter its checksums.
    static sim::EscProfile Profile() {
        sim::EscProfile p = sim::DefaultProfile();
        p.version = "Solvanta-R";
        p.productId = 0xD8;
        return p;
    }
    // Writes a generated three-block image under the given name. ASSERT_TRUE in a void helper
    // returns only from the helper, so a failed build marks the test failed but lets it run on.
    void AddImage(const std::string& name) {
        sim::SpgRequest r;
        r.blocks = 3;
        sim::SpgFile file;
        std::string error;
        ASSERT_TRUE(sim::BuildSpg(r, file, error)) << error;
        std::ofstream(dir.File(name), std::ios::binary) << file.text;
    }
    // True only for a message equal to the whole text, not one that merely contains it.
    bool Shown(const std::string& text) const {
        for (const auto& m : host.messages) {
            if (m == text) return true;
        }
        return false;
    }

    // Members are built in declaration order, and context's initializer reads dir, chooser and
    // escType, so these three must stay declared above it.
    TempDir dir;
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext context;
};

// Outside internal mode the other letters return false and leave no message and no new frame.
TEST(FirmwareKeys, OutsideInternalModeOnlyFDoesSomething) {
    Keys t(false);
    const size_t frames = t.channel.frames.size();
    for (char key : {'U', 'K', 'P', '1', '2', 'x'}) {
        EXPECT_FALSE(OnFirmwareKey(t.context, key)) << key;
    }
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_EQ(t.channel.frames.size(), frames);

    // Lower-case f still acts: it shows the checksums and leaves the timer running, yet returns
    // false.
    EXPECT_FALSE(OnFirmwareKey(t.context, 'f'));  // not consumed
    EXPECT_EQ(t.host.messages, std::vector<std::string>{"check sum 5a3c 051a"});
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(FirmwareKeys, PShowsTheIdentifiersInInternalMode) {
    Keys t(true);
    EXPECT_FALSE(OnFirmwareKey(t.context, 'P'));
    EXPECT_EQ(t.host.messages, std::vector<std::string>{"PID: d8\nLotID1: 12\nLotID2: 34 "});
}

TEST(FirmwareKeys, KDoesNothingWithoutTheCc4dHardware) {
    Keys t(true);
    const size_t frames = t.channel.frames.size();
    EXPECT_FALSE(OnFirmwareKey(t.context, 'K'));
    EXPECT_EQ(t.channel.frames.size(), frames);
}

// Preselection splits the product id 0xD8 into a high nibble of 13 and a low nibble of 8.
TEST(FirmwareKeys, PreselectionThenUpdateFlashesThePreselectedFile) {
    Keys t(true);
    t.AddImage("r-mod1 V30.spg");
    t.AddImage("r-drift V31.spg");
    t.AddImage("s-drift V31.spg");
    t.host.escTypePick = 1;  // Solvanta-R
    t.host.chooserPick = 1;
    EXPECT_TRUE(OnFirmwareKey(t.context, '1'));
    EXPECT_EQ(t.link.settings.productIdHigh, 13);
    EXPECT_EQ(t.link.settings.productIdLow, 8);
    ASSERT_TRUE(t.Shown("Firmware Save for  Solvanta-R"));
    const std::string preselected = t.context.preselectedFile;
    ASSERT_FALSE(preselected.empty());
    EXPECT_EQ(preselected[0], 'r');

    // The chooser's opening selection is taken, so U must flash the file that key 1 preselected.
    t.host.chooserPick = -1;  // take what the chooser selects on opening
    EXPECT_TRUE(OnFirmwareKey(t.context, 'U'));
    EXPECT_EQ(t.chooser.ChosenFile(), preselected);
    // Empty model in internal mode: every file is offered.
    EXPECT_EQ(t.host.chooserLists.back().size(), 3u);
    EXPECT_TRUE(t.Shown("OK: Download Success"));
}

// The second checksum cc4d enables the model change; picking type 5 moves the product id from 0xD8
// to 0x1A (high 1, low 10).
TEST(FirmwareKeys, ModelChangeWritesTheNewIdentity) {
    sim::EscProfile p = Keys::Profile();
    p.checksum2[0] = 0xcc;
    p.checksum2[1] = 0x4d;
    Keys t(true, p);
    ASSERT_EQ(t.link.settings.checksum2Text, "cc4d");
    t.host.escTypePick = 5;  // Zelvaron-P
    t.host.chooserCancels = true;
    EXPECT_TRUE(OnFirmwareKey(t.context, 'K'));
    EXPECT_TRUE(t.Shown("change from d8 to 1a\n after looping 1 times"));
    EXPECT_TRUE(t.Shown("change to '5a'65'6c'76'61'72'6f'6e'\n after looping 1 times"));
    bool swappedLots = false;
    for (const auto& f : t.channel.frames) {
        // The identity frame carries the new id followed by the two lot bytes in swapped order,
        // 0x34 before 0x12.
        swappedLots = swappedLots || f == std::vector<uint8_t>{241, 0x1A, 0x34, 0x12, 85, 170};
    }
    EXPECT_TRUE(swappedLots);
    EXPECT_EQ(t.link.settings.productId, 0x1A);
    EXPECT_EQ(t.link.settings.productIdHigh, 1);
    EXPECT_EQ(t.link.settings.productIdLow, 10);
    EXPECT_EQ(t.esc.Profile().productId, 0x1A);
    // No image is in the folder, so the update command that follows the change reports that no
    // file was read.
    bool noFile = false;  // the update command follows
    for (const auto& m : t.host.messages) noFile = noFile || m.rfind("No File Read\n", 0) == 0;
    EXPECT_TRUE(noFile);
    EXPECT_TRUE(t.host.timerRunning);
}

// A first checksum of 943f still changes the id to d7, but no frame starting with 242 is sent.
TEST(FirmwareKeys, ModelChangeSkipsTheNameForListedChecksums) {
    sim::EscProfile p = Keys::Profile();
    p.checksum1[0] = 0x94;
    p.checksum1[1] = 0x3f;  // "943f", listed as 943F
    p.checksum2[0] = 0xcc;
    p.checksum2[1] = 0x4d;
    Keys t(true, p);
    t.host.escTypePick = 0;  // Solvanta-S
    t.host.chooserCancels = true;
    OnFirmwareKey(t.context, 'K');
    EXPECT_TRUE(t.Shown("change from d8 to d7\n after looping 1 times"));
    for (const auto& f : t.channel.frames) EXPECT_NE(f[0], 242);
}

}  // namespace
}  // namespace komba::test
