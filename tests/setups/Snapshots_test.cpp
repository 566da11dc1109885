// The settings an ESC holds are kept in the setups store before every send,
// defaults load and firmware update, against the simulated ESC; and restored
// onto it after a firmware update.
#include <gtest/gtest.h>

#include <fstream>

#include "firmware/flows/FirmwareUpdate.h"
#include "settings/ParameterCatalogue.h"
#include "setups/RestoreAfterFlash.h"
#include "setups/StoreSnapshotKeeper.h"
#include "sim/TestFirmware.h"
#include "tests/setups/StoreFolder.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

// A connected, identified ESC with a store for its snapshots and a firmware
// image it takes.
struct Bench : SimLink {
    explicit Bench(sim::Faults faults = {})
        : SimLink(Esc(), std::move(faults)), context(link, chooser, escType, assets.path() + "/") {
        host.defaultAnswer = true;  // "Confirm Update?"
        Ticks(1);
        // A four-block image is built and written into the assets folder under a file name, so a
        // firmware update has an image to take.
        sim::SpgRequest r;
        r.blocks = 4;
        sim::SpgFile file;
        std::string error;
        EXPECT_TRUE(sim::BuildSpg(r, file, error)) << error;
        std::ofstream(assets.File("r-mod1 V30.spg"), std::ios::binary) << file.text;
    }
    static sim::EscProfile Esc() {
        sim::EscProfile p = sim::DefaultProfile();
        p.version = "Solvanta-R";
        return p;
    }
    // Each call opens the store anew, so it lists what was written to disk and not any cached
    // state.
    std::vector<komba::Setup> Kept() { return SetupStore(store.path()).List(); }
    // A frame counts as a settings write when it has at least two bytes and its first byte lies
    // between 224 and 239.
    bool SentSettingsWrite() const {
        for (const auto& f : channel.frames) {
            if (f.size() >= 2 && f[0] >= 224 && f[0] <= 239) return true;
        }
        return false;
    }
    // Any frame of 20 bytes or more is taken as a loader record.
    bool SentLoaderRecord() const {
        for (const auto& f : channel.frames) {
            if (f.size() >= 20) return true;
        }
        return false;
    }
    // Matches a substring in any message the host has shown, not whole messages.
    bool ShownWith(const std::string& part) const {
        for (const auto& m : host.messages) {
            if (m.find(part) != std::string::npos) return true;
        }
        return false;
    }

    StoreFolder store;
    TempDir assets;
    FirmwareChooser chooser;
    EscTypeChooser escType;
    // Declared after assets, chooser and escType, because its constructor takes them and members
    // are built in declaration order.
    FirmwareContext context;
};

// The setup the ESC holds, read from it.
komba::Setup HeldNow(Bench& t) {
    // The read refreshes the link's record first, so the held values are what the ESC holds at
    // this moment.
    EXPECT_EQ(FlowOutcome::Done, ReadSettings(t.link).outcome);
    return SetupFromSettings(t.link.settings, SetupValues::Held);
}

// Only the settings and the ESC's identity are compared; a snapshot's name, kind, time and id are
// left out.
void ExpectSameSettings(const komba::Setup& want, const komba::Setup& got) {
    EXPECT_EQ(want.options, got.options);
    EXPECT_EQ(want.optionCount, got.optionCount);
    EXPECT_EQ(want.custom, got.custom);
    EXPECT_EQ(want.rotation, got.rotation);
    EXPECT_EQ(want.esc.lotId1, got.esc.lotId1);
    EXPECT_EQ(want.esc.lotId2, got.esc.lotId2);
    EXPECT_EQ(want.esc.model, got.esc.model);
}

// Edits on every kind of value the record holds: an option, a custom value
// and the rotation.
void EditEverything(EscSettings& s) {
    // Flipping between 1 and 2 makes the edit differ from the held value whatever that value was.
    s.edited[4] = s.edited[4] == 1 ? 2 : 1;
    s.changed[4] = true;
    s.ApplyCustomText(5, "33%");
    s.ToggleRotation();
}

TEST(Snapshots, EachWriteKeepsWhatTheEscHeldUnderItsReason) {
    const struct {
        const char* name;
        std::function<void(Bench&)> write;
        const char* reason;
    } kCases[] = {
        {"send",
         [](Bench& t) {
             EditEverything(t.link.settings);
             EXPECT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
         },
         "before send "},
        {"defaults",
         [](Bench& t) {
             t.link.settings.AdoptDefaults();
             EXPECT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
         },
         "before defaults "},
        {"defaults after edits",
         [](Bench& t) {
             EditEverything(t.link.settings);
             t.link.settings.AdoptDefaults();
             EXPECT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
         },
         "before defaults "},
        {"flash",
         [](Bench& t) {
             UpdateFirmware(t.context);
             EXPECT_TRUE(t.ShownWith("Download Success"));
         },
         "before firmware update "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh Bench, and so a fresh ESC and an empty store, so exactly one
        // snapshot is expected.
        Bench t;
        const komba::Setup before = HeldNow(t);
        StoreSnapshotKeeper keeper(t.store.path());
        // The link keeps a raw pointer, so the keeper must outlive every flow run in this
        // iteration.
        t.link.keeper = &keeper;
        c.write(t);
        const std::vector<komba::Setup> kept = t.Kept();
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ(SetupKind::Automatic, kept[0].kind);
        // A snapshot's name is its reason text followed by its own time stamp.
        EXPECT_EQ(std::string(c.reason) + kept[0].when, kept[0].name);
        ExpectSameSettings(before, kept[0]);
        // What the ESC holds now differs from the snapshot: the write happened.
        EXPECT_NE(before.options, HeldNow(t).options);
        ASSERT_TRUE(keeper.LastKept().has_value());
        EXPECT_EQ(kept[0].id, keeper.LastKept()->id);
        // Only the firmware update records a flash snapshot; sends and defaults loads leave it
        // empty.
        EXPECT_EQ(std::string(c.name) == "flash", keeper.LastFlashSnapshot().has_value());
    }
}

TEST(Snapshots, TheNextSnapshotHoldsWhatTheLastSendWrote) {
    Bench t;
    ASSERT_EQ(FlowOutcome::Done, ReadSettings(t.link).outcome);
    StoreSnapshotKeeper keeper(t.store.path());
    t.link.keeper = &keeper;
    EditEverything(t.link.settings);
    // The shown values are what the first send writes, and the second send's snapshot must hold
    // exactly these.
    const komba::Setup sent = SetupFromSettings(t.link.settings, SetupValues::Shown);
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
    // No read in between: the record's own account of the ESC is what is kept.
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
    ASSERT_TRUE(keeper.LastKept().has_value());
    ExpectSameSettings(sent, *keeper.LastKept());
    // One snapshot is kept for each of the two sends.
    EXPECT_EQ(2u, t.Kept().size());
}

TEST(Snapshots, AKeeperAddsNoExchangeWithTheEsc) {
    auto framesOf = [](bool withKeeper) {
        Bench t;
        EXPECT_EQ(FlowOutcome::Done, ReadSettings(t.link).outcome);
        StoreSnapshotKeeper keeper(t.store.path());
        if (withKeeper) t.link.keeper = &keeper;
        // Only the frames exchanged from here on are compared, leaving out the earlier read.
        const size_t from = t.channel.frames.size();
        EditEverything(t.link.settings);
        EXPECT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
        EXPECT_EQ(withKeeper ? 1u : 0u, t.Kept().size());
        return t.FramesSince(from);
    };
    // Both runs produce the same frames, so keeping a snapshot reads nothing more from the ESC.
    EXPECT_EQ(framesOf(false), framesOf(true));
}

TEST(Snapshots, AWriteWithoutASnapshotGoesOnOnlyWhenTheUserSaysSo) {
    enum class Ask { None, Yes, No };
    const struct {
        const char* name;
        bool flash;
        Ask ask;
        bool written;
    } kCases[] = {
        {"send, refused", false, Ask::None, false},
        {"send, asked: no", false, Ask::No, false},
        {"send, asked: yes", false, Ask::Yes, true},
        {"flash, refused", true, Ask::None, false},
        {"flash, asked: no", true, Ask::No, false},
        {"flash, asked: yes", true, Ask::Yes, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench t;
        const sim::EscProfile before = t.esc.Profile();
        // A store the keeper must not touch.
        const std::string file = t.store.File(kSetupStoreName);
        // Bytes that are not a database, so the keeper cannot store a snapshot and must either
        // refuse or ask.
        WriteBytes(file, "not a database at all");
        std::vector<std::string> asked;
        // Left empty for Ask::None, in which case the keeper refuses without asking anyone.
        StoreSnapshotKeeper::WriteAnyway ask;
        if (c.ask != Ask::None) {
            const bool yes = c.ask == Ask::Yes;
            // The lambda records the problem text it was given and answers with the case's choice.
            ask = [&asked, yes](const std::string& problem) {
                asked.push_back(problem);
                return yes;
            };
        }
        StoreSnapshotKeeper keeper(t.store.path(), ask);
        t.link.keeper = &keeper;
        if (c.flash) {
            UpdateFirmware(t.context);
            EXPECT_EQ(c.written, t.SentLoaderRecord());
            EXPECT_EQ(c.written, t.ShownWith("Download Success"));
        } else {
            EditEverything(t.link.settings);
            const FlowResult r = SendSettings(t.link);
            // A refused send ends as NotKept, and its failedItem names the store file.
            EXPECT_EQ(c.written ? FlowOutcome::Done : FlowOutcome::NotKept, r.outcome);
            EXPECT_EQ(c.written, t.SentSettingsWrite());
            if (!c.written) {
                EXPECT_NE(std::string::npos, r.failedItem.find(file)) << r.failedItem;
            }
        }
        // The ESC's profile changes only when the write went ahead.
        EXPECT_EQ(c.written, t.esc.Profile() != before);
        EXPECT_EQ(c.ask == Ask::None ? 0u : 1u, asked.size());
        for (const std::string& problem : asked) {
            EXPECT_NE(std::string::npos, problem.find("is not a database")) << problem;
        }
        // Refused: the user hears why, naming the store and the way out.
        EXPECT_EQ(!c.written, t.ShownWith("Nothing was written to the ESC"));
        EXPECT_EQ(!c.written, t.ShownWith("--data DIR"));
        // The keeper leaves the broken store exactly as it found it, whatever the answer.
        EXPECT_EQ("not a database at all", ReadBytes(file));
    }
}

// Dump bytes of the parameters and the rotation: what a restore must bring back.
std::vector<uint8_t> SettingsBytes(const sim::EscProfile& p) {
    std::vector<uint8_t> bytes;
    // Each parameter's byte is looked up through its dumpByte, and the rotation byte is added
    // last.
    for (int n = 1; n <= kParameterCount; ++n) bytes.push_back(p.settings[FindParameter(n)->dumpByte]);
    bytes.push_back(p.settings[kRotationDumpByte]);
    return bytes;
}

TEST(RestoreAfterFlash, BringsBackTheSettingsFromBeforeTheUpdate) {
    Bench t;
    const sim::EscProfile original = t.esc.Profile();
    StoreSnapshotKeeper keeper(t.store.path());
    t.link.keeper = &keeper;
    UpdateFirmware(t.context);
    ASSERT_TRUE(t.ShownWith("Download Success"));
    // The flash must first change the settings, otherwise an equal result after the restore would
    // prove nothing.
    ASSERT_NE(SettingsBytes(original), SettingsBytes(t.esc.Profile())) << "the flash wrote defaults";
    ASSERT_TRUE(keeper.LastFlashSnapshot().has_value());

    ApplyReport report;
    // The restore applies the flash snapshot onto the newly flashed ESC and fills in the report.
    const FlowResult r = RestoreAfterFlash(t.link, *keeper.LastFlashSnapshot(), report);
    EXPECT_EQ(FlowOutcome::Done, r.outcome);
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_TRUE(report.rotationApplied);
    EXPECT_EQ(SettingsBytes(original), SettingsBytes(t.esc.Profile()));
    EXPECT_EQ(original.custom, t.esc.Profile().custom);
    // The restore's own send keeps no snapshot of the defaults.
    EXPECT_EQ(1u, t.Kept().size());
    // The link still holds the same keeper once the restore is done.
    EXPECT_EQ(&keeper, t.link.keeper);
    EXPECT_FALSE(t.link.settings.HasUnsentChanges());
}

TEST(RestoreAfterFlash, LeavesItemsWithOtherCountsAtTheNewDefaults) {
    // The new firmware offers running mode with one option fewer.
    const int runningMode = 1;
    const size_t byte = static_cast<size_t>(FindParameter(runningMode)->dumpByte);
    sim::Faults faults;
    // The fault gives item 1 a count one below the profile's after the flash, so the snapshot's
    // count no longer matches.
    faults.flashedCounts[static_cast<int>(byte)] =
        static_cast<uint8_t>(Bench::Esc().counts[byte] - 1);
    Bench t(faults);
    const sim::EscProfile original = t.esc.Profile();
    // The item's setting must differ from its default, so a skipped item can be told apart from a
    // restored one.
    ASSERT_NE(original.settings[byte], original.defaults[byte]) << "the item is set apart";
    StoreSnapshotKeeper keeper(t.store.path());
    t.link.keeper = &keeper;
    UpdateFirmware(t.context);
    ASSERT_TRUE(t.ShownWith("Download Success"));
    ASSERT_TRUE(keeper.LastFlashSnapshot().has_value());
    const sim::EscProfile flashed = t.esc.Profile();
    ASSERT_EQ(original.counts[byte] - 1, flashed.counts[byte]);

    ApplyReport report;
    EXPECT_EQ(FlowOutcome::Done,
              RestoreAfterFlash(t.link, *keeper.LastFlashSnapshot(), report).outcome);
    // Only the item whose count changed is skipped; every other item gets its original setting
    // back.
    EXPECT_EQ(std::vector<int>{runningMode}, report.skipped);
    const sim::EscProfile now = t.esc.Profile();
    for (int n = 1; n <= kParameterCount; ++n) {
        const size_t b = static_cast<size_t>(FindParameter(n)->dumpByte);
        EXPECT_EQ(n == runningMode ? flashed.settings[b] : original.settings[b], now.settings[b])
            << n;
    }
}

TEST(RestoreAfterFlash, ReportsAReadThatFailsAndWritesNothing) {
    Bench t;
    komba::Setup before = HeldNow(t);
    // With the port refused, the restore fails at its read and never reaches a write.
    t.channel.refuseOpen = true;  // the port is taken by another program
    const size_t from = t.channel.frames.size();
    ApplyReport report;
    const FlowResult r = RestoreAfterFlash(t.link, before, report);
    EXPECT_EQ(FlowOutcome::NoPort, r.outcome);
    EXPECT_TRUE(report.applied.empty());
    EXPECT_FALSE(report.rotationApplied);
    // None of the frames sent since the attempt began is a settings write, judged by the same byte
    // test as SentSettingsWrite.
    for (const auto& f : t.FramesSince(from)) EXPECT_FALSE(f.size() >= 2 && f[0] >= 224 && f[0] <= 239);
}

}  // namespace
}  // namespace komba::test
