// komba's firmware commands against escsim: the chooser's listing, a flash of
// a generated image, a program card, and the image inspection.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"
#include "tests/cli/KombaRun.h"

namespace komba::test {
namespace {

// The records escsim received between the loader's identify and its leave,
// rebuilt from its frame log: every line of 153 bytes or of a short record.
std::vector<uint8_t> ReceivedImage(const std::vector<std::string>& lines) {
    // Bytes are gathered only from the first frame of 153 bytes onward. Every frame after it, of
    // any length, is appended until the leave frame.
    std::vector<uint8_t> image;
    bool inLoader = false;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::vector<uint8_t> bytes;
        // Each whitespace-separated decimal number on the line becomes one byte. The cast keeps
        // only the low eight bits, so 300 would become 44.
        for (int b; in >> b;) bytes.push_back(static_cast<uint8_t>(b));
        // Once set, this flag stays set. Frames logged before the first 153-byte frame are skipped
        // whatever their size, and that 153-byte frame is itself part of the image.
        if (bytes.size() == 153) inLoader = true;
        if (!inLoader) continue;
        // A lone 221 ends collection only after the loader has started, because an earlier one is
        // dropped by the continue above. If no such frame arrives, collection runs to the end of
        // the log.
        if (bytes.size() == 1 && bytes[0] == 221) break;  // the loader's leave
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    return image;
}

// A test bench with one escsim process. Its profile, frame log, state file and received file all
// live in one temp folder, and komba is pointed at that folder's assets subfolder for images and
// cards.
struct FlashBench {
    // `extra` is appended after the fixed escsim arguments, for example {"--exit-on", "241"}.
    FlashBench(const std::string& profile, std::vector<std::string> extra = {}) {
        WriteWholeFile(dir.File("esc.profile"), profile);
        std::vector<std::string> args = {"--profile", dir.File("esc.profile"), "--log",
                                         dir.File("frames.log"), "--state", dir.File("state"),
                                         "--received", dir.File("received")};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        ::mkdir(dir.File("assets").c_str(), 0700);
    }
    // Generates an image of `blocks` blocks, with a wrong checksum when `bad` is set, and writes
    // its text into the assets folder. The returned file lets a test compare its body with what
    // escsim received.
    sim::SpgFile AddImage(const std::string& name, int blocks, bool bad = false) {
        sim::SpgRequest r;
        r.blocks = blocks;
        r.badChecksum = bad;
        sim::SpgFile f;
        std::string error;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in
        // a function that returns a value. A failed build is recorded and the file is still
        // written.
        EXPECT_TRUE(sim::BuildSpg(r, f, error)) << error;
        WriteWholeFile(dir.File("assets/" + name), f.text);
        return f;
    }
    // Every run is aimed at this bench's escsim and asset folder. The 60000 ms default is three
    // times RunKomba's own limit, leaving room for a full flash.
    KombaResult Run(std::vector<std::string> args, int limitMs = 60000) {
        std::vector<std::string> all = {"--port", sim->path(), "--assets", dir.File("assets")};
        all.insert(all.end(), args.begin(), args.end());
        return RunKomba(all, {}, limitMs);
    }
    // Starts from DefaultProfile and parses escsim's state file into it. The settings held after a
    // command can then be compared with the profile's defaults.
    sim::EscProfile State() {
        sim::EscProfile p = sim::DefaultProfile();
        std::string error;
        EXPECT_TRUE(sim::ParseProfile(ReadWholeFile(dir.File("state")), p, error)) << error;
        return p;
    }

    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
};

// The ESC model used by most cases. The listing below expects it to be named "Solvanta R".
const char* const kRaceR = "version = \"Solvanta-R\"\nproduct_id = 0xd8\n";

TEST(KombaFlash, ListsFlashesAndVerifiesA120BlockImage) {
    FlashBench b(kRaceR);
    ASSERT_TRUE(b.sim->ok());
    // Only the r- image belongs to this model. The s- image is there to prove that another model's
    // file is left out of the listing.
    const sim::SpgFile image = b.AddImage("r-drift V31.spg", 120);
    b.AddImage("s-drift V31.spg", 2);

    KombaResult list = b.Run({"firmware", "--list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Drift V31 - for Solvanta R"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("r-drift V31.spg"), std::string::npos);
    EXPECT_EQ(list.out.find("s-drift"), std::string::npos);

    // The image is chosen by the title the listing printed, not by its file name. --yes is needed
    // because stdin is /dev/null and questions are otherwise answered No.
    KombaResult flash = b.Run({"--yes", "flash", "Drift V31 - for Solvanta R"});
    EXPECT_EQ(flash.status, 0) << flash.err;
    EXPECT_NE(flash.err.find("OK: Download Success"), std::string::npos) << flash.err;
    // The loader must have received exactly the image body, byte for byte and in order.
    EXPECT_EQ(ReceivedImage(LogLines(b.dir.File("frames.log"))), image.body);
    const sim::EscProfile held = b.State();
    // After the flash, settings bytes 1 to 16 must equal the defaults, except byte 8.
    for (int byte = 1; byte <= 16; ++byte) {
        if (byte == 8) continue;  // never written
        EXPECT_EQ(held.settings[byte], held.defaults[byte]) << byte;
    }
}

TEST(KombaFlash, FailuresEndWithTheirMessages) {
    struct Case {
        const char* name;
        const char* profile;
        std::vector<std::string> simArgs;
        const char* file;
        bool badChecksum;
        std::vector<const char*> messages;
    };
    // The cases are a bad image checksum, an escsim whose loader falls silent by
    // --loader-silent-from 9, and a different product whose profile komba refuses to update.
    const std::vector<Case> cases = {
        {"wrong trailer", kRaceR, {}, "r-mod1 V30.spg", true, {"Fail: Check sum Fail !"}},
        {"loader stops", kRaceR, {"--loader-silent-from", "9"}, "r-mod1 V30.spg", false,
         {"Fail: Update Fail", "Fail: Download Failure !"}},
        {"race ESC", "version = \"Solvanta-SCR\"\nproduct_id = 0xd9\nchecksum2 = ccc1\n", {},
         "s-mod1 V30.spg", false, {"Update firmware is not allow at Vizov Uvor Race ESC"}},
    };
    for (const Case& c : cases) {
        // A fresh bench per case, so no escsim state or log carries over from one case to the
        // next.
        FlashBench b(c.profile, c.simArgs);
        b.AddImage(c.file, 10, c.badChecksum);
        KombaResult r = b.Run({"--yes", "flash", c.file});
        // Every case must exit with status 1, with stdout and stderr printed on failure.
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err << r.out;
        for (const char* m : c.messages) {
            EXPECT_NE(r.err.find(m), std::string::npos) << c.name << ": " << m << "\n" << r.err;
        }
        // None of the failures may also claim a successful download.
        EXPECT_EQ(r.err.find("Download Success"), std::string::npos) << c.name;
    }
}

// Ends that used to mislead: each now says why and where the ESC or card stands,
// and none of them is reported as a success.
TEST(KombaFlash, FailuresSayWhyAndWhereTheEscStands) {
    struct Case {
        const char* name;
        const char* profile;
        std::vector<std::string> simArgs;
        const char* command;
        const char* file;
        std::string text;  // empty: a generated file (an image of 40 blocks or an LED card file)
        std::vector<const char*> shown;
        std::vector<const char*> absent;
    };
    // Each case gives escsim options or file text that end the command early. `shown` must appear
    // in stderr and `absent` must not.
    const std::vector<Case> cases = {
        {"babbling loader", kRaceR, {"--loader-babble", "3"}, "flash", "r-mod1 V30.spg", "",
         {"Fail: Download Failure !", "did not match the record sent", "waits in its loader",
          "Run the flash again", "To finish the update run: komba flash \"r-mod1 V30.spg\"\n",
          "The ESC stays in its loader until then and will not drive; the next update finds "
          "it there.\n"},
         {"Download Success", "Check sum Fail !"}},
        {"empty image", kRaceR, {}, "flash", "r-mod1 V30.spg", " ",
         {"not a valid firmware image", "too short"}, {"Confirm Update?"}},
        {"port gone at the checksum", kRaceR, {"--exit-on", "208:3"}, "flash", "r-mod1 V30.spg",
         "", {"went away", "unchecked"},
         {"Check sum Fail !", "Download Success", "To finish the update run"}},
        {"port gone at the identity", kRaceR, {"--exit-on", "241"}, "flash", "r-mod1 V30.spg",
         "", {"went away", "checksum holds"}, {"Download Success"}},
        {"corrupted card byte", "card = LED\n", {"--card-corrupt-byte", "33"}, "card",
         "LED KOMBA V12.pgd", "", {"data byte 33", "Run the card update again"},
         {"Download success"}},
        {"oversized card file", "card = LED\n", {}, "card", "LED KOMBA V12.pgd",
         std::string(60000, '0'), {"too large"}, {"Open Fail", "Confirm Update?"}},
    };
    for (const Case& c : cases) {
        FlashBench b(c.profile, c.simArgs);
        ASSERT_TRUE(b.sim->ok()) << c.name;
        sim::SpgFile image;
        // Given text is written verbatim, for example a single space or 60000 '0' characters.
        // `image` then stays empty, so the received-prefix check below is skipped.
        if (!c.text.empty()) {
            WriteWholeFile(b.dir.File(std::string("assets/") + c.file), c.text);
        } else if (std::string(c.command) == "flash") {
            image = b.AddImage(c.file, 40);
        } else {
            sim::PgdRequest req;
            req.lines = 8;
            sim::PgdFile card;
            std::string error;
            ASSERT_TRUE(sim::BuildPgd(req, card, error)) << error;
            WriteWholeFile(b.dir.File(std::string("assets/") + c.file), card.text);
        }
        KombaResult r = b.Run({"--yes", c.command, c.file});
        // Every case here is a failure, so status 1 is expected.
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        // Bounded: a flash of 40 blocks takes a few seconds even when it fails.
        EXPECT_LT(r.seconds, 30) << c.name;
        for (const char* m : c.shown) {
            EXPECT_NE(r.err.find(m), std::string::npos) << c.name << ": " << m << "\n" << r.err;
        }
        for (const char* m : c.absent) {
            EXPECT_EQ(r.err.find(m), std::string::npos) << c.name << ": " << m << "\n" << r.err;
        }
        // Only a generated image has a body to compare. Files written from `text` are not checked
        // against the log.
        if (!image.body.empty()) {
            // Whatever arrived is the image's beginning, in order.
            const std::vector<uint8_t> got = ReceivedImage(LogLines(b.dir.File("frames.log")));
            // The loader may have received less than the whole image, never more.
            ASSERT_LE(got.size(), image.body.size()) << c.name;
            EXPECT_TRUE(std::equal(got.begin(), got.end(), image.body.begin())) << c.name;
        }
    }
}

// The chooser's two ways of closing at once keep their words and are followed
// by where it looked and for what; a program card's files are listed like an
// ESC's.
TEST(KombaFirmware, ListingsSayWhereTheyLooked) {
    struct Case {
        const char* name;
        const char* profile;
        std::vector<std::string> files;  // generated into the asset folder
        std::vector<std::string> command;
        int status;
        std::string err;  // "{assets}" is the asset folder
        std::string out;  // part of stdout
    };
    // The common start of each ESC "Looked in" line; its end states why nothing was found.
    const std::string lookedEsc =
        "Looked in {assets}/ for firmware files (*.spg) for the ESC model \"Solvanta-R\": ";
    // Each case's `err` must appear somewhere in stderr, while `out` must match stdout exactly, so
    // "" means nothing at all was printed.
    const std::vector<Case> cases = {
        {"empty folder", kRaceR, {}, {"firmware", "--list"}, 1,
         "No File Read\n" + lookedEsc + "there are none.\n", ""},
        {"only other models' files", kRaceR, {"s-drift V31.spg"}, {"firmware", "--list"}, 1,
         "No Related File\n" + lookedEsc + "none of the files there is for it.\n", ""},
        {"flash from an empty folder", kRaceR, {}, {"--yes", "flash", "r-mod1 V30.spg"}, 1,
         "No File Read\n" + lookedEsc + "there are none.\n", ""},
        {"flash with no file for the model", kRaceR, {"s-drift V31.spg"},
         {"--yes", "flash", "s-drift V31.spg"}, 1,
         "No Related File\n" + lookedEsc + "none of the files there is for it.\n", ""},
        // A blank ESC's model is the one chosen for it, not its version text.
        {"blank ESC", "version = \"V4.1-0\"\n", {"s-drift V31.spg"}, {"firmware", "--list"}, 1,
         "ESC model: Zelvaron-P\nNo Related File\nLooked in {assets}/ for firmware files (*.spg) "
         "for the ESC model \"Zelvaron-P\": none of the files there is for it.\n",
         ""},
        {"card, empty folder", "card = LED\n", {}, {"firmware", "--list"}, 1,
         "No File Read\nLooked in {assets}/ for program card files (*.pgd) for the LED card: "
         "there are none.\n",
         ""},
        {"card files listed", "card = LED\n", {"LED KOMBA V12.pgd", "r-mod1 V30.spg"},
         {"firmware", "--list"}, 0, "", "*  1  Vizuz EZE Dareziv Ivav V12               LED KOMBA V12.pgd\n"},
    };
    for (const Case& c : cases) {
        // Labels every failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        FlashBench b(c.profile);
        ASSERT_TRUE(b.sim->ok());
        for (const std::string& f : c.files) {
            // Any name containing ".pgd" becomes a generated card file; every other name becomes a
            // 3-block image.
            if (f.find(".pgd") != std::string::npos) {
                sim::PgdRequest req;
                req.lines = 8;
                sim::PgdFile card;
                std::string error;
                ASSERT_TRUE(sim::BuildPgd(req, card, error)) << error;
                WriteWholeFile(b.dir.File("assets/" + f), card.text);
            } else {
                b.AddImage(f, 3);
            }
        }
        KombaResult r = b.Run(c.command);
        EXPECT_EQ(r.status, c.status) << r.err;
        std::string err = c.err;
        const std::string assets = b.dir.File("assets");
        // Replaces each "{assets}" (8 characters) with the bench's real asset folder path,
        // searching again from the start after every replacement.
        for (size_t at; (at = err.find("{assets}")) != std::string::npos;) {
            err.replace(at, 8, assets);
        }
        EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Nothing is written while only listing or refusing.
        EXPECT_TRUE(ReceivedImage(LogLines(b.dir.File("frames.log"))).empty());
    }
}

// A name that matches no listed file must point the user to `firmware --list`, exit with status 1,
// and send nothing to the loader.
TEST(KombaFlash, UnknownNameIsNotFlashed) {
    FlashBench b(kRaceR);
    b.AddImage("r-mod1 V30.spg", 3);
    KombaResult r = b.Run({"--yes", "flash", "r-nothing.spg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("firmware --list"), std::string::npos) << r.err;
    EXPECT_TRUE(ReceivedImage(LogLines(b.dir.File("frames.log"))).empty());
}

// The card download through the real port and escsim, for a card that echoes its
// data bytes and one that answers them with its status byte 9: both end in
// success, and escsim's record of what the card took is the file.
TEST(KombaFlash, ProgramCardGetsItsFile) {
    // The same download is run once for each of the two card answer modes given in the profile's
    // card_data line.
    for (const char* answers : {"echo", "status"}) {
        FlashBench b(std::string("card = LED\ncard_data = ") + answers + "\n");
        sim::PgdRequest req;
        req.lines = 8;
        sim::PgdFile file;
        std::string error;
        ASSERT_TRUE(sim::BuildPgd(req, file, error)) << error;
        WriteWholeFile(b.dir.File("assets/LED KOMBA V12.pgd"), file.text);
        // The card file is chosen by its listed title, not by its file name.
        KombaResult r = b.Run({"--yes", "card", "Vizuz EZE Dareziv Ivav V12"});
        EXPECT_EQ(r.status, 0) << answers << "\n" << r.err;
        EXPECT_NE(r.err.find("OK: Download success"), std::string::npos) << answers << r.err;
        b.sim->Stop();  // escsim writes what it received as it exits
        // Lower-case hex, high nibble first, two digits per byte; for example, 0xA7 becomes "a7".
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (uint8_t byte : file.bytes) {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        // escsim's received file must hold the whole card file as one "card = <hex>" line.
        EXPECT_NE(ReadWholeFile(b.dir.File("received")).find("card = " + hex + "\n"),
                  std::string::npos)
            << answers;
    }
}

TEST(KombaInspect, ShowsTheImageOrWhyNot) {
    TempDir dir;
    sim::SpgRequest req;
    req.blocks = 3;
    // The image's last short data length of 11 must come back in the inspect output as "(m): 11".
    req.last = 11;
    sim::SpgFile file;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(req, file, error)) << error;
    WriteWholeFile(dir.File("good.spg"), file.text);
    KombaResult good = RunKomba({"inspect", dir.File("good.spg")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("blocks (N):         3"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("last short data (m): 11"), std::string::npos) << good.out;

    std::string odd = file.text;
    // std::string::erase throws std::out_of_range if the generated text is shorter than 5000
    // characters, so this relies on a 3-block image being longer than that.
    odd.erase(5000, 1);  // an odd body
    WriteWholeFile(dir.File("odd.spg"), odd);
    KombaResult bad = RunKomba({"inspect", dir.File("odd.spg")});
    EXPECT_EQ(bad.status, 1);
    // An invalid image gives status 1 and an explanation on stdout, unlike an unreadable file,
    // which uses stderr.
    EXPECT_NE(bad.out.find("not a valid image"), std::string::npos) << bad.out;

    // A file that cannot be read says why.
    const std::pair<std::string, std::string> unreadable[] = {
        {dir.File("none.spg"), "No such file or directory"},
        {dir.path(), "not a regular file (an image is a .spg file)"},
        {dir.File("good.spg/x.spg"), "Not a directory"},
    };
    // A missing file, a directory, and a path that goes through a regular file each give status 2
    // and exactly one stderr line ending in the system's reason.
    for (const auto& [path, why] : unreadable) {
        KombaResult missing = RunKomba({"inspect", path});
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.err, "Cannot read " + path + ": " + why + ".\n");
    }
}

}  // namespace
}  // namespace komba::test
