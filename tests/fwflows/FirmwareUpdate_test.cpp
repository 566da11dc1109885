// The firmware update command and the program card update against the
// in-process simulated ESC, with image files in a temporary asset folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <fstream>

#include "firmware/flows/CardUpdate.h"
#include "firmware/flows/FirmwareUpdate.h"
#include "link/StopRequest.h"
#include "sim/FirmwareChecksum.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

sim::EscProfile Esc(const char* version, uint8_t productId) {
    sim::EscProfile p = sim::DefaultProfile();
    p.version = version;
    p.productId = productId;
    return p;
}

// A connected ESC, the two choosers and an asset folder.
struct Flashing : SimLink {
    explicit Flashing(sim::EscProfile p = Esc("Solvanta-R", 0xD8), sim::Faults f = {})
        : SimLink(std::move(p), std::move(f)), context(link, chooser, escType, dir.path() + "/") {
        host.defaultAnswer = true;  // "Confirm Update?"
        Ticks(1);
    }
    sim::SpgFile AddImage(const std::string& name, int blocks, bool badChecksum = false) {
        sim::SpgRequest r;
        r.blocks = blocks;
        r.badChecksum = badChecksum;
        sim::SpgFile file;
        std::string error;
        EXPECT_TRUE(sim::BuildSpg(r, file, error)) << error;
        std::ofstream(dir.File(name), std::ios::binary) << file.text;
        return file;
    }
    bool Shown(const std::string& text) const {
        for (const auto& m : host.messages) {
            if (m == text) return true;
        }
        return false;
    }
    bool ShownWith(const std::string& part) const {
        for (const auto& m : host.messages) {
            if (m.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Loader records the host wrote: every frame of a record's length.
    int RecordsSent() const {
        int n = 0;
        for (const auto& frame : channel.frames) n += frame.size() >= 20;
        return n;
    }
    int FramesOf(uint8_t code, size_t from = 0) const {
        int n = 0;
        for (size_t i = from; i < channel.frames.size(); ++i) {
            n += channel.frames[i].size() == 1 && channel.frames[i][0] == code;
        }
        return n;
    }

    TempDir dir;
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext context;
};

TEST(FirmwareUpdate, FlashesVerifiesAndWritesTheDefaultsBack) {
    Flashing t;
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    const sim::SpgFile image = t.AddImage("r-mod1 V30.spg", 12);
    t.AddImage("s-mod1 V30.spg", 3);  // not for an R ESC: not listed
    UpdateFirmware(t.context);

    ASSERT_EQ(t.host.chooserLists.size(), 1u);
    EXPECT_EQ(t.host.chooserLists[0], std::vector<std::string>{"Modify1 V30 - for Solvanta R"});
    EXPECT_EQ(t.host.questions, std::vector<std::string>{"Confirm Update?"});
    EXPECT_TRUE(t.Shown("OK: Download Success")) << t.host.messages.size();
    EXPECT_EQ(t.esc.ReceivedImage(), image.body);
    // The defaults are written back and verified; the identity every flash gets.
    const sim::EscProfile& held = t.esc.Profile();
    for (int b = 1; b <= 16; ++b) {
        if (b == 8) continue;  // never written
        EXPECT_EQ(held.settings[b], held.defaults[b]) << "dump byte " << b;
    }
    EXPECT_EQ(held.productId, 0x1A);
    EXPECT_EQ(t.link.settings.checksum1Text.size(), 4u);
    EXPECT_FALSE(t.host.progress.empty());
    EXPECT_GT(t.host.progress.back(), 0);
    EXPECT_TRUE(t.host.timerRunning);
    EXPECT_FALSE(t.channel.IsOpen());
    EXPECT_EQ(t.context.transferState, kTransferIdle);
}

TEST(FirmwareUpdate, WrongChecksumWritesNoIdentityAndNoSettings) {
    Flashing t;
    t.AddImage("r-mod1 V30.spg", 5, /*badChecksum=*/true);
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.Shown("Fail: Check sum Fail !"));
    EXPECT_FALSE(t.Shown("OK: Download Success"));
    EXPECT_EQ(t.esc.Profile().productId, 0xD8);
    for (const auto& frame : t.channel.frames) {
        EXPECT_NE(frame[0], 241);
        EXPECT_FALSE(frame.size() == 2 && frame[0] == 235) << "no settings write";
    }
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(FirmwareUpdate, LoaderFallingSilentEndsInDownloadFailure) {
    sim::Faults f;
    f.loaderSilentFrom = 5;
    Flashing t(Esc("Solvanta-R", 0xD8), f);
    t.AddImage("r-mod1 V30.spg", 12);
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.Shown("Fail: Update Fail"));
    EXPECT_TRUE(t.Shown("Fail: Download Failure !"));
    EXPECT_FALSE(t.channel.IsOpen());
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(FirmwareUpdate, RepeatedUpdateFailBoxesAreSpared) {
    sim::Faults f;
    f.loaderNoAck = {2, 4, 6, 8};  // short records refused
    Flashing t(Esc("Solvanta-R", 0xD8), f);
    t.AddImage("r-mod1 V30.spg", 12);
    UpdateFirmware(t.context);
    int boxes = 0;
    for (const auto& m : t.host.messages) boxes += m == "Fail: Update Fail";
    EXPECT_EQ(boxes, 1);
}

TEST(FirmwareUpdate, OneBlockImageNeverCompletes) {
    Flashing t;
    t.AddImage("r-mod1 V30.spg", 1);
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.Shown("Fail: Download Failure !"));
    EXPECT_TRUE(t.ShownWith("single block"));
}

TEST(FirmwareUpdate, ModelMismatchAfterTheIdentifyAttempts) {
    struct Case {
        const char* name;
        const char* version;
        uint8_t productId;
        const char* checksum2;
        const char* file;
        const char* message;
        bool updateFail;
    };
    const Case cases[] = {
        // A blank S ESC offered a Pro file.
        {"S model, p- file", "V4.1-0", 0xD7, "051a", "p-drift V30.spg",
         "KOMBA-4 only can update KOMBA-4 firmware", false},
        // The Race hardware.
        {"Race ESC", "Solvanta-SCR", 0xD9, "ccc1", "s-drift V30.spg",
         "Update firmware is not allow at Vizov Uvor Race ESC", false},
    };
    for (const Case& c : cases) {
        sim::EscProfile p = Esc(c.version, c.productId);
        p.checksum2[0] = static_cast<uint8_t>(std::stoi(std::string(c.checksum2).substr(0, 2), nullptr, 16));
        p.checksum2[1] = static_cast<uint8_t>(std::stoi(std::string(c.checksum2).substr(2, 2), nullptr, 16));
        Flashing t(p);
        t.AddImage(c.file, 4);
        UpdateFirmware(t.context);
        EXPECT_EQ(t.FramesOf(214), 20) << c.name;  // 19 replies read
        EXPECT_TRUE(t.Shown(c.message)) << c.name;
        EXPECT_EQ(t.Shown("Fail: Update Fail"), c.updateFail) << c.name;
        EXPECT_TRUE(t.esc.ReceivedImage().empty()) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
    }
}

TEST(FirmwareUpdate, SilentLoaderGivesUpdateFailThenTheModelMessage) {
    sim::Faults f;
    f.noReply = {214};
    Flashing t(Esc("Solvanta-R", 0xD8), f);
    t.AddImage("r-mod1 V30.spg", 4);
    UpdateFirmware(t.context);
    ASSERT_GE(t.host.messages.size(), 2u);
    EXPECT_EQ(t.host.messages[t.host.messages.size() - 2], "Fail: Update Fail");
    EXPECT_EQ(t.host.messages.back(), "KOMBA-4 only can update KOMBA-4 firmware");
}

TEST(FirmwareUpdate, CancelAndNoEndWithoutSending) {
    {
        Flashing t;
        t.AddImage("r-mod1 V30.spg", 4);
        t.host.chooserCancels = true;
        const size_t mark = t.channel.frames.size();
        UpdateFirmware(t.context);
        EXPECT_TRUE(t.host.questions.empty());
        EXPECT_EQ(t.channel.frames.size(), mark);
        EXPECT_TRUE(t.host.timerRunning);
    }
    {
        Flashing t;
        t.AddImage("r-mod1 V30.spg", 4);
        t.host.defaultAnswer = false;
        const size_t mark = t.channel.frames.size();
        UpdateFirmware(t.context);
        EXPECT_EQ(t.link.monitor().connectAnswer, ConnectNo);
        EXPECT_EQ(t.channel.frames.size(), mark);
    }
}

// Only a flash that was written, checked and set up again counts as a finished
// update; every update that sent records ends its transfer's progress.
TEST(FirmwareUpdate, OnlyAFinishedFlashIsReportedAsAnUpdate) {
    const struct {
        const char* name;
        int blocks;
        bool badChecksum;
        int loaderSilentFrom;
        bool cancel;
        bool finished;
    } cases[] = {
        {"finished", 6, false, 0, false, true},
        {"cancelled in the chooser", 6, false, 0, true, false},
        {"wrong checksum", 6, true, 0, false, false},
        {"loader falls silent", 12, false, 5, false, false},
    };
    for (const auto& c : cases) {
        sim::Faults f;
        f.loaderSilentFrom = c.loaderSilentFrom;
        Flashing t(Esc("Solvanta-R", 0xD8), f);
        t.AddImage("r-mod1 V30.spg", c.blocks, c.badChecksum);
        t.host.chooserCancels = c.cancel;
        UpdateFirmware(t.context);
        EXPECT_EQ(t.host.firmwareUpdates, c.finished ? 1 : 0) << c.name;
        EXPECT_EQ(t.Shown("OK: Download Success"), c.finished) << c.name;
        if (!t.host.progress.empty()) {
            EXPECT_EQ(t.host.events.back(), "transfer ended") << c.name;
        }
        EXPECT_EQ(t.host.progress.empty(), c.cancel) << c.name;
    }
}

// "Confirm Update?" keeps its text; what a Yes does comes with it: the file, the
// factory defaults, and the loss of values not sent.
TEST(FirmwareUpdate, ConfirmationSaysTheFileAndTheDefaults) {
    for (bool unsent : {false, true}) {
        Flashing t;
        t.AddImage("r-mod1 V30.spg", 4);
        t.host.defaultAnswer = false;
        if (unsent) t.link.settings.changed[3] = true;
        UpdateFirmware(t.context);
        EXPECT_EQ(t.host.questions, std::vector<std::string>{"Confirm Update?"});
        ASSERT_EQ(t.host.details.size(), 1u);
        const std::string expected =
            "\"r-mod1 V30.spg\" will be written to the ESC. Its settings then return to the "
            "factory defaults" +
            std::string(unsent ? ": the changed values not sent to the ESC are lost." : ".");
        EXPECT_EQ(t.host.details[0], expected);
    }
}

// A flash's defaults replace the values edited before it: no dial position or mark
// is left to bring an old value back.
TEST(FirmwareUpdate, FlashLeavesNoEditBehind) {
    Flashing t;
    t.AddImage("r-mod1 V30.spg", 6);
    EscSettings& s = t.link.settings;
    s.dialPosition[6] = 3;
    s.edited[6] = 3;
    s.changed[6] = true;
    s.unsaved = true;
    UpdateFirmware(t.context);
    ASSERT_TRUE(t.Shown("OK: Download Success"));
    EXPECT_EQ(s.edited[6], s.defaults[6]);
    EXPECT_EQ(s.dialPosition, ParamArray{});
    EXPECT_FALSE(s.HasUnsentChanges());
}

// The user's Cancel is offered from the loader's entry until it accepts and taken
// back before the first record; a request while offered ends the identification
// with nothing sent. A program card's is offered until it answers its entry.
TEST(FirmwareUpdate, CancelIsOfferedOnlyUntilTheLoaderOrCardAnswers) {
    sim::Faults silentLoader;
    silentLoader.noReply = {214};
    struct Case {
        const char* name;
        sim::Faults faults;
        int cancelAfter;  // checks answered No before the request
        int identifies;   // 214 frames sent
        bool imageSent;
        int checks;       // requests asked about
    };
    const Case cases[] = {
        {"accepted at once", {}, 1000, 1, true, 1},
        {"cancelled at the third attempt", silentLoader, 2, 2, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flashing t(Esc("Solvanta-R", 0xD8), c.faults);
        t.AddImage("r-mod1 V30.spg", 4);
        t.host.cancelAfter = c.cancelAfter;
        const size_t mark = t.channel.frames.size();
        UpdateFirmware(t.context);
        EXPECT_EQ(t.host.cancelOffers, (std::vector<bool>{true, false}));
        EXPECT_EQ(t.FramesOf(214, mark), c.identifies + (c.imageSent ? 2 : 0))
            << "the identification, then the loader's two wake bytes";
        EXPECT_EQ(!t.esc.ReceivedImage().empty(), c.imageSent);
        EXPECT_EQ(t.RecordsSent() > 0, c.imageSent);
        EXPECT_EQ(t.host.cancelChecks, c.checks) << "never asked once records go";
        EXPECT_EQ(t.ShownWith("Update cancelled"), !c.imageSent);
        EXPECT_EQ(t.ShownWith("Download Success"), c.imageSent);
    }
}

TEST(FirmwareUpdate, ChooserMessagesWhenNothingFits) {
    Flashing t;
    UpdateFirmware(t.context);
    // Each names the folder looked in and the model looked for, where the
    // chooser's own word would leave the racer guessing.
    EXPECT_TRUE(t.ShownWith("No File Read\nLooked in "));
    EXPECT_TRUE(t.ShownWith(" for firmware files (*.spg) for the ESC model \"Solvanta-R\": there "
                            "are none."));
    Flashing u;
    u.AddImage("s-mod1 V30.spg", 4);
    UpdateFirmware(u.context);
    EXPECT_TRUE(u.ShownWith("No Related File\nLooked in "));
    EXPECT_TRUE(u.ShownWith(": none of the files there is for it."));
}

TEST(FirmwareUpdate, BadImageTextIsRefusedBeforeAnythingIsSent) {
    Flashing t;
    std::ofstream(t.dir.File("r-broken V30.spg")) << std::string(5000, '0') << "X0123456789abcdef";
    const size_t mark = t.channel.frames.size();
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.Shown("Fail: Firmware File Problem"));
    EXPECT_EQ(t.channel.frames.size(), mark);
}

// A reply that does not line up with the record sent (stray bytes, a missing
// acknowledgement) ends the transfer there: nothing more is sent after it, and
// the user learns the ESC waits in its loader.
TEST(FirmwareUpdate, StopsAtTheFirstRecordReplyOutOfStep) {
    struct Case {
        const char* name;
        sim::Faults faults;
        int badRecord;  // 0: the first record the loader babbled on
        const char* fail;
    };
    auto noAck = [](int record) {
        sim::Faults f;
        f.loaderNoAck = {record};
        return f;
    };
    auto babble = [](uint32_t seed) {
        sim::Faults f;
        f.loaderBabble = seed;
        return f;
    };
    const Case cases[] = {
        {"long record without acknowledgement", noAck(5), 5, "Fail: Update Fail1"},
        {"short record without acknowledgement", noAck(4), 4, "Fail: Update Fail"},
        {"babble, seed 1", babble(1), 0, nullptr},
        {"babble, seed 7", babble(7), 0, nullptr},
        {"babble, seed 42", babble(42), 0, nullptr},
    };
    for (const Case& c : cases) {
        Flashing t(Esc("Solvanta-R", 0xD8), c.faults);
        const sim::SpgFile image = t.AddImage("r-mod1 V30.spg", 30);
        UpdateFirmware(t.context);
        int bad = c.badRecord;
        if (bad == 0) {
            ASSERT_FALSE(t.esc.BabbledRecords().empty()) << c.name;
            bad = t.esc.BabbledRecords().front();
        }
        EXPECT_EQ(t.RecordsSent(), bad) << c.name;
        // What arrived is the image's beginning, in order.
        const std::vector<uint8_t>& got = t.esc.ReceivedImage();
        ASSERT_LE(got.size(), image.body.size()) << c.name;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), image.body.begin())) << c.name;
        if (c.fail != nullptr) {
            EXPECT_TRUE(t.Shown(c.fail)) << c.name;
        }
        EXPECT_TRUE(t.Shown("Fail: Download Failure !")) << c.name;
        EXPECT_TRUE(t.ShownWith("record " + std::to_string(bad) + " of 60")) << c.name;
        EXPECT_TRUE(t.ShownWith("waits in its loader")) << c.name;
        EXPECT_TRUE(t.ShownWith("Run the flash again")) << c.name;
        EXPECT_FALSE(t.ShownWith("Download Success")) << c.name;
        EXPECT_TRUE(t.esc.InLoader()) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
    }
}

// A file that cannot be flashed is refused with its reason before the user is
// asked to confirm anything.
TEST(FirmwareUpdate, UnusableFileIsRefusedWithAReasonBeforeTheQuestion) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "too short"},
        {"tiny", "0a1b", "too short"},
        {"no trailer space", std::string(5000, '0') + "X0123456789abcdef", "no space"},
        {"too large", std::string(kImageTextLimit + 1, '0'), "larger than"},
    };
    for (const Case& c : cases) {
        Flashing t;
        std::ofstream(t.dir.File("r-broken V30.spg"), std::ios::binary) << c.text;
        const size_t mark = t.channel.frames.size();
        UpdateFirmware(t.context);
        EXPECT_TRUE(t.host.questions.empty()) << c.name;
        EXPECT_TRUE(t.ShownWith(c.reason)) << c.name;
        EXPECT_TRUE(t.ShownWith("r-broken V30.spg")) << c.name;
        EXPECT_EQ(t.channel.frames.size(), mark) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
    }
}

// The port vanishing on the way: the user learns how far the flash came, a
// checksum that was never read is not called wrong, and a loader that was never
// reached is not called the wrong model.
TEST(FirmwareUpdate, PortLostMidFlashSaysWhereTheEscStands) {
    struct Case {
        const char* name;
        uint8_t exitOn;
        int receipt;
        bool imageIn;
        const char* state;
        const char* absent;
    };
    const Case cases[] = {
        // 208 is read twice when the ESC connects (the readings must agree); the
        // next one is the check.
        {"during the checksum", 208, 3, true, "unchecked", "Fail: Check sum Fail !"},
        {"during the identity write", 241, 1, true, "checksum holds", "Download Success"},
        {"during the identify", 214, 1, false, "nothing was written", "only can update"},
    };
    for (const Case& c : cases) {
        sim::Faults f;
        f.exitOn[c.exitOn] = c.receipt;
        Flashing t(Esc("Solvanta-R", 0xD8), f);
        const sim::SpgFile image = t.AddImage("r-mod1 V30.spg", 6);
        UpdateFirmware(t.context);
        if (c.imageIn) {
            EXPECT_EQ(t.esc.ReceivedImage(), image.body) << c.name;
        } else {
            EXPECT_EQ(t.RecordsSent(), 0) << c.name;
        }
        EXPECT_TRUE(t.ShownWith("went away")) << c.name;
        EXPECT_TRUE(t.ShownWith(c.state)) << c.name;
        EXPECT_FALSE(t.ShownWith(c.absent)) << c.name;
        EXPECT_FALSE(t.ShownWith("Download Success")) << c.name;
    }
}

// The monitor holds the ESC not ready, and the ESC answers its polls so (214).
void HoldNotReady(Flashing& t) {
    t.link.monitorState().escNotReady = true;
    t.channel.damage = [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        const bool poll =
            frame.size() == 1 && (frame[0] == 250 || frame[0] == 249 || frame[0] == 233);
        if (poll && reply.size() > 1) reply[1] = 214;
    };
}

// An ESC the monitor holds not ready is asked once more: refused while it stays
// so, updated when the monitor's word came from a single damaged poll.
TEST(FirmwareUpdate, NotReadyEscIsRefused) {
    Flashing t;
    t.AddImage("r-mod1 V30.spg", 4);
    HoldNotReady(t);
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.Shown("Please connect the ESC"));
    EXPECT_EQ(t.RecordsSent(), 0);
    Flashing u;
    u.AddImage("r-mod1 V30.spg", 4);
    u.link.monitorState().escNotReady = true;
    UpdateFirmware(u.context);
    EXPECT_FALSE(u.Shown("Please connect the ESC"));
    EXPECT_TRUE(u.ShownWith("Download Success"));
}

// A program card on the port, and its files.
struct Card : Flashing {
    explicit Card(sim::CardKind kind, sim::Faults f = {})
        : Flashing(CardProfile(kind), std::move(f)) {}
    Card(sim::EscProfile p, sim::Faults f) : Flashing(std::move(p), std::move(f)) {}
    static sim::EscProfile CardProfile(sim::CardKind kind) {
        sim::EscProfile p = sim::DefaultProfile();
        p.card = kind;
        return p;
    }
    sim::PgdFile AddCardFile(const std::string& name, int lines, bool finalBreak = true) {
        sim::PgdRequest r;
        r.lines = lines;
        r.finalBreak = finalBreak;
        sim::PgdFile file;
        std::string error;
        EXPECT_TRUE(sim::BuildPgd(r, file, error)) << error;
        std::ofstream(dir.File(name), std::ios::binary) << file.text;
        return file;
    }
    bool noFile = false;  // the asset folder holds no card file
};

// Tells the data bytes among the frames the host writes: the two after each 207.
struct DataBytes {
    int left = 0;
    bool Is(const Frames::value_type& frame) {
        if (left > 0) {
            --left;
            return true;
        }
        if (frame == Frames::value_type{207}) left = 2;
        return false;
    }
};

TEST(CardUpdate, LedFileOfEightLinesStoresTwoPages) {
    Card t(sim::CardKind::Led);
    ASSERT_EQ(t.link.monitor().attached, Attached::Card);
    const sim::PgdFile file = t.AddCardFile("LED KOMBA V12.pgd", 8);
    t.AddCardFile("LED other V12.pgd", 2);  // no KOMBA: not offered
    UpdateFirmware(t.context);
    ASSERT_EQ(t.host.chooserLists.size(), 1u);
    EXPECT_EQ(t.host.chooserLists[0], std::vector<std::string>{"Vizuz EZE Dareziv Ivav V12"});
    EXPECT_EQ(t.esc.CardData(), file.bytes);
    EXPECT_EQ(t.esc.CardData().size(), 128u);
    EXPECT_EQ(t.esc.CardPageStores(), (std::vector<size_t>{64, 128}));
    EXPECT_TRUE(t.Shown("OK: Download success"));
    EXPECT_EQ(t.link.monitor().attached, Attached::None);
    EXPECT_TRUE(t.host.timerRunning);
}

// The front end is told the share of the file sent, never the card's own counter,
// which runs to about twice a hundred on some lengths.
TEST(CardUpdate, ProgressIsTheShareOfTheFileSent) {
    for (int lines : {8, 25, 60}) {
        Card t(sim::CardKind::Lcd);
        t.AddCardFile("LCD KOMBA V12.pgd", lines);
        UpdateFirmware(t.context);
        ASSERT_TRUE(t.Shown("OK: Download success")) << lines;
        const std::vector<int>& p = t.host.progress;
        ASSERT_FALSE(p.empty()) << lines;
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << lines;
        EXPECT_GE(p.front(), 0) << lines;
        EXPECT_LE(p.back(), 100) << lines;
        EXPECT_GE(p.back(), 90) << lines;
    }
}

TEST(CardUpdate, OneLineWithoutBreakSendsSixteenBytesAndNoStore) {
    Card t(sim::CardKind::Led);
    t.AddCardFile("LED KOMBA V12.pgd", 1, /*finalBreak=*/false);
    UpdateFirmware(t.context);
    EXPECT_EQ(t.esc.CardData().size(), 16u);
    EXPECT_TRUE(t.esc.CardPageStores().empty());
    EXPECT_TRUE(t.Shown("OK: Download success"));
}

TEST(CardUpdate, SilentCardEndsWithAMessageAndCanBeAbandoned) {
    sim::Faults f;
    f.cardSilent = true;
    {
        Card t(sim::CardKind::Lcd, f);
        t.AddCardFile("LCD KOMBA V12.pgd", 2);
        UpdateFirmware(t.context);
        EXPECT_EQ(t.FramesOf(235), kCardEntryTries);
        EXPECT_TRUE(t.Shown("Fail"));
        EXPECT_FALSE(t.channel.IsOpen());
        EXPECT_TRUE(t.host.timerRunning);  // the monitor looks again for what is attached
    }
    {
        Card t(sim::CardKind::Lcd, f);
        t.AddCardFile("LCD KOMBA V12.pgd", 2);
        t.host.cancelAfter = 3;
        UpdateFirmware(t.context);
        EXPECT_EQ(t.FramesOf(235), 3);
        // The user's own Cancel is no failure: one message, no bare "Fail".
        EXPECT_FALSE(t.Shown("Fail"));
        EXPECT_TRUE(t.Shown("Update cancelled: nothing was written to the program card."));
        EXPECT_FALSE(t.ShownWith("did not answer 235"));
        EXPECT_EQ(t.host.cancelOffers, (std::vector<bool>{true, false}));
    }
}

// A card's answers to its data bytes are not the protocol's: an echo card is
// held to its echoes, a status card (9 to every data byte) is judged by its
// closing exchanges, and a card that answers nothing is never said to have
// confirmed the data. "Download success" needs the closing exchanges either way.
TEST(CardUpdate, DataRepliesAreJudgedByWhatTheCardShowsItself) {
    enum class End { Success, Unconfirmed, Failed };
    constexpr size_t kWholeFile = SIZE_MAX;
    // The line flips the reply to the Nth data byte (from 1): the card took the
    // byte as sent, but its echo says otherwise.
    auto flipEcho = [](int n) {
        return [n, seen = 0, data = DataBytes{}](const Frames::value_type& frame,
                                                 Frames::value_type& reply) mutable {
            if (data.Is(frame) && ++seen == n && !reply.empty()) reply[0] ^= 0x10;
        };
    };
    // From the Nth data group (207 and its two bytes) on, nothing comes back to
    // anything: a card that went dead.
    auto deadFromGroup = [](int n) {
        return [n, groups = 0, data = DataBytes{}](const Frames::value_type& frame,
                                                   Frames::value_type& reply) mutable {
            if (!data.Is(frame) && frame == Frames::value_type{207}) ++groups;
            if (groups >= n) reply.clear();
        };
    };
    struct Case {
        const char* name;
        sim::CardData answers;
        sim::Faults faults;
        std::function<void(const Frames::value_type&, Frames::value_type&)> line;
        End end;
        const char* said;     // in what the user is told
        size_t bytesTaken;    // data bytes the card got
    };
    sim::Faults corrupt20;
    corrupt20.cardCorruptByte = 20;
    sim::Faults corruptFirst;
    corruptFirst.cardCorruptByte = 1;
    sim::Faults noStore;
    noStore.noReply = {253};
    sim::Faults noFinish;
    noFinish.noReply = {14};
    sim::Faults quietFault;
    quietFault.cardQuietData = true;
    sim::Faults shortPrefix;
    shortPrefix.shortReply[207] = 1;
    sim::Faults noPrefix;
    noPrefix.shortReply[207] = 0;
    using D = sim::CardData;
    const Case cases[] = {
        {"echo card", D::Echo, {}, nullptr, End::Success, "Download success", kWholeFile},
        {"status card", D::Status, {}, nullptr, End::Success, "Download success", kWholeFile},
        {"status card, page store unanswered", D::Status, noStore, nullptr, End::Failed,
         "page store", 64},
        {"status card, finish unanswered", D::Status, noFinish, nullptr, End::Failed,
         "end of the transfer", kWholeFile},
        {"echo card, byte 20 flipped on its way", D::Echo, corrupt20, nullptr, End::Failed,
         "data byte 20 (row 2)", 20},
        {"echo card, its first byte flipped", D::Echo, corruptFirst, nullptr, End::Failed,
         "data byte 1 (row 1)", 2},
        {"echo card, the echo of byte 33 flipped", D::Echo, {}, flipEcho(33), End::Failed,
         "data byte 33 (row 3)", 34},
        {"quiet card (fault)", D::Echo, quietFault, nullptr, End::Unconfirmed,
         "the card does not confirm the data", kWholeFile},
        {"quiet card", D::Quiet, {}, nullptr, End::Unconfirmed,
         "the card does not confirm the data", kWholeFile},
        // The data prefix's reply is not examined.
        {"prefix answered short", D::Echo, shortPrefix, nullptr, End::Success,
         "Download success", kWholeFile},
        {"prefix unanswered", D::Status, noPrefix, nullptr, End::Success, "Download success",
         kWholeFile},
        // ... but a card that answers nothing at all is given up, not run to the end.
        {"card dead from group 11", D::Echo, {}, deadFromGroup(11), End::Failed,
         "stopped answering", 20 + 2 * 16},
    };
    for (const Case& c : cases) {
        sim::EscProfile p = Card::CardProfile(sim::CardKind::Led);
        p.cardData = c.answers;
        Card t(p, c.faults);
        t.channel.damage = c.line;
        const sim::PgdFile file = t.AddCardFile("LED KOMBA V12.pgd", 20);
        UpdateFirmware(t.context);
        const size_t taken = c.bytesTaken == kWholeFile ? file.bytes.size() : c.bytesTaken;
        EXPECT_EQ(t.esc.CardData().size(), taken) << c.name;
        EXPECT_TRUE(t.ShownWith(c.said)) << c.name;
        EXPECT_EQ(t.Shown("OK: Download success"), c.end == End::Success) << c.name;
        if (c.end == End::Success) {
            EXPECT_EQ(t.esc.CardData(), file.bytes) << c.name;
        }
        if (c.end == End::Failed) {
            EXPECT_TRUE(t.Shown("Fail")) << c.name;
            EXPECT_TRUE(t.ShownWith(taken == 0 ? "nothing was written" : "incomplete file"))
                << c.name;
            EXPECT_TRUE(t.ShownWith("Run the card update again")) << c.name;
        }
        if (c.end == End::Unconfirmed) {
            EXPECT_TRUE(t.Shown("LED KOMBA V12.pgd written; the card does not confirm the data"))
                << c.name;
        }
        // Whatever the end, the card is let go and the monitor looks again.
        EXPECT_EQ(t.link.monitor().attached, Attached::None) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
    }
}

// A stop request (a signal) during a card download: before the card answered its
// entry nothing is sent; during the data the transfer runs on to the next page
// store and ends there, so that the card holds whole stored pages and nothing
// after them; in the file's last page the store ahead is the last, and the
// download simply finishes.
TEST(CardUpdate, StopRequestEndsTheDownloadAtThePageStoreAhead) {
    enum class End { NothingWritten, Pages, Finished };
    struct Case {
        const char* name;
        sim::CardKind kind;
        bool silentCard;
        int stopAt;  // the request comes with this 207 (with this 235 for a silent card)
        int sig;
        End end;
        size_t stored;  // data bytes the card holds, each stored
    };
    // 20 lines: 320 data bytes, five LED pages of 64 bytes, two LCD pages of 128
    // and a last one of 64.
    constexpr int kLines = 20;
    constexpr size_t kFileBytes = 320;
    using K = sim::CardKind;
    const Case cases[] = {
        {"silent card, third entry try", K::Led, true, 3, SIGINT, End::NothingWritten, 0},
        {"silent card, first entry try", K::Lcd, true, 1, SIGTERM, End::NothingWritten, 0},
        {"LED, first group", K::Led, false, 1, SIGINT, End::Pages, 64},
        {"LED, last group of page 1", K::Led, false, 32, SIGTERM, End::Pages, 64},
        {"LED, first group of page 2", K::Led, false, 33, SIGINT, End::Pages, 128},
        {"LED, page 4", K::Led, false, 120, SIGTERM, End::Pages, 256},
        {"LCD, page 2", K::Lcd, false, 70, SIGINT, End::Pages, 256},
        {"LCD, the last page", K::Lcd, false, 140, SIGTERM, End::Finished, kFileBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Faults f;
        f.cardSilent = c.silentCard;
        Card t(c.kind, f);
        const sim::PgdFile file = t.AddCardFile(
            std::string(c.kind == K::Led ? "LED" : "LCD") + " KOMBA V12.pgd", kLines);
        ASSERT_EQ(file.bytes.size(), kFileBytes);
        const uint8_t counted = c.silentCard ? 235 : 207;
        t.channel.damage = [&c, counted, seen = 0, data = DataBytes{}](
                               const Frames::value_type& frame, Frames::value_type&) mutable {
            if (!data.Is(frame) && frame == Frames::value_type{counted} && ++seen == c.stopAt) {
                RequestStop(c.sig);
            }
        };
        UpdateFirmware(t.context);
        ClearStopRequest();
        // The card's commands the host sent; a data byte of the same value is none.
        auto commands = [&t](uint8_t code) {
            int n = 0;
            DataBytes data;
            for (const auto& frame : t.channel.frames) {
                n += !data.Is(frame) && frame == Frames::value_type{code};
            }
            return n;
        };

        const std::vector<uint8_t> held(file.bytes.begin(),
                                        file.bytes.begin() + static_cast<long>(c.stored));
        EXPECT_EQ(t.esc.CardData(), held);
        EXPECT_EQ(t.Shown("OK: Download success"), c.end == End::Finished);
        // A stop is no failure: the front end says where it stopped.
        EXPECT_FALSE(t.Shown("Fail"));
        if (c.end == End::Finished) {
            EXPECT_EQ(t.context.stop, UpdateStop::None);
            EXPECT_EQ(commands(14), 1);
            continue;
        }
        EXPECT_EQ(commands(14), 0) << "a stopped transfer is not closed as complete";
        if (c.end == End::NothingWritten) {
            EXPECT_EQ(t.context.stop, UpdateStop::CardNothingWritten);
            EXPECT_EQ(t.FramesOf(235), c.stopAt);
            EXPECT_EQ(commands(207), 0);
            continue;
        }
        EXPECT_EQ(t.context.stop, UpdateStop::CardPartial);
        // Every byte the card took was stored, the last store closing the data.
        ASSERT_FALSE(t.esc.CardPageStores().empty());
        EXPECT_EQ(t.esc.CardPageStores().back(), c.stored);
        const size_t pageBytes = c.kind == K::Led ? 64 : 128;
        EXPECT_EQ(t.context.cardStop.storedBytes, c.stored);
        EXPECT_EQ(t.context.cardStop.storedPages, static_cast<int>(c.stored / pageBytes));
        EXPECT_EQ(t.context.cardStop.fileBytes, kFileBytes);
        // The card is let go and the monitor looks again, as after any end.
        EXPECT_EQ(t.link.monitor().attached, Attached::None);
        EXPECT_TRUE(t.host.timerRunning);
    }
}

// After a card update that did not succeed, the monitor runs again once the
// user has read why: a card still on the port is offered again, an ESC put on
// the port in its place is found, and until then the update button has no card
// to update.
TEST(CardUpdate, AfterAFailedOrCancelledUpdateTheMonitorFindsWhatIsOnThePort) {
    sim::Faults corrupt;
    corrupt.cardCorruptByte = 5;
    sim::Faults silent;
    silent.cardSilent = true;
    struct Case {
        const char* name;
        sim::Faults faults;
        std::function<void(Card&)> arrange;
        const char* said;  // the last thing the user read
    };
    const Case cases[] = {
        {"failed transfer", corrupt, [](Card&) {}, "data byte 5"},
        {"cancelled wait for a silent card", silent, [](Card& t) { t.host.cancelAfter = 3; },
         "Update cancelled: nothing was written to the program card."},
        {"chooser cancelled", {}, [](Card& t) { t.host.chooserCancels = true; }, nullptr},
        {"update not confirmed", {}, [](Card& t) { t.host.defaultAnswer = false; }, nullptr},
        {"no card file", {}, [](Card& t) { t.noFile = true; }, "No File Read"},
    };
    for (const Case& c : cases) {
        for (bool cardStays : {true, false}) {
            const std::string name = std::string(c.name) + (cardStays ? ", card" : ", ESC");
            Card t(sim::CardKind::Led, c.faults);
            c.arrange(t);
            if (!t.noFile) t.AddCardFile("LED KOMBA V12.pgd", 4);
            UpdateFirmware(t.context);
            EXPECT_FALSE(t.Shown("OK: Download success")) << name;
            if (c.said != nullptr) {
                // The message comes before the card is let go.
                auto said = std::find_if(t.host.events.begin(), t.host.events.end(),
                                         [&](const std::string& e) {
                                             return e.find(c.said) != std::string::npos;
                                         });
                auto released = std::find(said, t.host.events.end(), "card released");
                EXPECT_NE(said, t.host.events.end()) << name;
                EXPECT_NE(released, t.host.events.end()) << name;
            }
            EXPECT_TRUE(t.host.Saw("card released")) << name;
            EXPECT_EQ(t.link.monitor().attached, Attached::None) << name;
            EXPECT_TRUE(t.host.timerRunning) << name;
            EXPECT_FALSE(t.channel.IsOpen()) << name;

            // The button pressed before the monitor looked: no card, no chooser,
            // nothing on the port.
            const size_t frames = t.channel.frames.size();
            const size_t chooserAfter = t.host.chooserLists.size();
            UpdateFirmware(t.context);
            EXPECT_EQ(t.host.chooserLists.size(), chooserAfter) << name;
            EXPECT_EQ(t.channel.frames.size(), frames) << name;

            if (cardStays) {
                const auto cards = std::count(t.host.events.begin(), t.host.events.end(),
                                              std::string("card LED"));
                t.Ticks(2);
                EXPECT_EQ(t.link.monitor().attached, Attached::Card) << name;
                EXPECT_EQ(std::count(t.host.events.begin(), t.host.events.end(),
                                     std::string("card LED")),
                          cards + 1)
                    << name;
            } else {
                t.esc = sim::EscSimulator(sim::DefaultProfile());  // the card off, an ESC on
                t.Ticks(3);
                EXPECT_TRUE(t.host.escReady) << name;
                EXPECT_EQ(t.link.monitor().attached, Attached::Esc) << name;
            }
        }
    }
}

TEST(CardUpdate, OversizedFileIsCalledTooLargeBeforeTheQuestion) {
    Card t(sim::CardKind::Lcd);
    std::ofstream(t.dir.File("LCD KOMBA V12.pgd"), std::ios::binary)
        << std::string(kImageTextLimit + 10, '0');
    UpdateFirmware(t.context);
    EXPECT_TRUE(t.host.questions.empty());
    EXPECT_TRUE(t.ShownWith("too large")) << (t.host.messages.empty() ? "" : t.host.messages[0]);
    EXPECT_FALSE(t.Shown("Fail: Open Fail"));
    EXPECT_EQ(t.FramesOf(235), 0);
}

// Each way out of the update command before a transfer completes hands the port
// and the monitor back once: the port closed, the monitor restarted once, the
// window redrawn once.
TEST(FirmwareUpdate, EveryEndingRestoresThePortAndTheMonitorOnce) {
    sim::Faults silentLoader;
    silentLoader.noReply = {214};
    struct Case {
        const char* name;
        std::function<void(Flashing&)> arrange;
        const char* message;  // shown on the way out ("" none)
        sim::Faults faults;
    };
    const Case cases[] = {
        {"no port", [](Flashing& t) { t.channel.refuseOpen = true; }, "", {}},
        {"not ready", HoldNotReady, "Please connect the ESC", {}},
        {"chooser cancelled", [](Flashing& t) { t.host.chooserCancels = true; }, "", {}},
        {"not an image",
         [](Flashing& t) { std::ofstream(t.dir.File("r-mod1 V30.spg")) << "no image\n"; }, "",
         {}},
        {"update not confirmed", [](Flashing& t) { t.host.defaultAnswer = false; }, "", {}},
        {"loader never answers", [](Flashing&) {}, "KOMBA-4 only can update KOMBA-4 firmware",
         silentLoader},
        {"cancelled while the loader is silent", [](Flashing& t) { t.host.cancelAfter = 2; },
         "Update cancelled: nothing was written to the ESC. If it does not come back by itself, "
         "reconnect it.",
         silentLoader},
    };
    for (const Case& c : cases) {
        Flashing t(Esc("Solvanta-R", 0xD8), c.faults);
        t.AddImage("r-mod1 V30.spg", 4);
        c.arrange(t);
        const int redraws = t.host.redraws;
        const size_t traces = t.host.traces.size();
        UpdateFirmware(t.context);
        EXPECT_TRUE(t.esc.ReceivedImage().empty()) << c.name;
        if (*c.message != '\0') {
            EXPECT_TRUE(t.Shown(c.message)) << c.name;
        }
        EXPECT_FALSE(t.channel.IsOpen()) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
        EXPECT_EQ(t.host.redraws, redraws + 1) << c.name;
        EXPECT_EQ(t.host.TracedSince(traces, "\nTimer: started"), 1) << c.name;
    }
}

}  // namespace
}  // namespace komba::test
