// `komba setups sheet`: a setup saved from escsim, written as PDF and PNG by the
// komba program, and read back with poppler's pdftotext and Qt's PNG reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "settings/Json.h"
#include "tests/cli/JsonFields.h"
#include "tests/cli/KombaRun.h"
#include "tests/support/EscsimProcess.h"

#ifdef KOMBA_SHEET
#include <QColor>
#include <QImage>
#endif

namespace komba::test {
namespace {

const char kName[] = "Club race \xE2\x80\x94 wet";  // an em dash: names are UTF-8
const char kNote[] = "Carpet, 2S; drag brake low for the chicane";

// escsim with a setup saved from it that differs from the ESC's factory
// defaults in three items and the rotation.
struct SheetBench {
    SheetBench() {
        sim = std::make_unique<EscsimProcess>(
            KOMBA_ESCSIM_PATH,
            std::vector<std::string>{"--profile", KOMBA_SIM_PROFILES_DIR "/race.esc"});
        ::mkdir(data().c_str(), 0700);
    }
    std::string data() const { return dir.File("data"); }
    KombaResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--port", sim->path(), "--data", data()};
        all.insert(all.end(), args.begin(), args.end());
        return RunKomba(all, {}, 60000);
    }
    // Saves the ESC's settings after the edits as kName.
    void SaveSetup() {
        const KombaResult sent = Run({"send", "--set", "ABS=3", "--custom", "PAC3=55", "--set",
                                      "Runningmode=2", "--rotation", "CCW"});
        ASSERT_EQ(0, sent.status) << sent.err;
        const KombaResult saved = Run({"setups", "save", kName, "--note", kNote});
        ASSERT_EQ(0, saved.status) << saved.err;
    }
    JsonValue Shown(const std::string& name) {
        const KombaResult shown = Run({"setups", "show", name, "--json"});
        JsonValue j;
        std::string error;
        EXPECT_EQ(0, shown.status) << shown.err;
        EXPECT_TRUE(ParseJson(shown.out, j, error)) << error;
        return j;
    }

    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
};

bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The PDF's text, laid out as on the page (one table row per line).
std::vector<std::string> PdfLines(const std::string& pdf, const std::string& textFile) {
    const std::string command = "pdftotext -layout '" + pdf + "' '" + textFile + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(textFile));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line of an item: its number, then its label (a label alone may also be
// another item's value, "= Drag Brake").
const std::string* ItemLine(const std::vector<std::string>& lines, int number,
                            const std::string& label) {
    const std::string numbered = std::to_string(number) + " " + label;
    for (const std::string& line : lines) {
        const size_t at = line.find(number == 0 ? label : numbered);
        if (at == std::string::npos) continue;
        if (number == 0 || line.find_first_not_of(' ') == at) return &line;
    }
    return nullptr;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(KombaSheet, APdfHoldsEveryItemWithItsValueAndMarksWhatDiffersFromTheDefaults) {
#ifndef KOMBA_SHEET
    GTEST_SKIP() << "this komba is built without setup sheets";
#endif
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is missing (scripts/setup installs it)";
    SheetBench b;
    ASSERT_TRUE(b.sim->ok());
    b.SaveSetup();
    const JsonValue setup = b.Shown(kName);
    const std::string pdf = b.dir.File("club.pdf");
    const KombaResult written = b.Run({"setups", "sheet", kName, pdf});
    ASSERT_EQ(0, written.status) << written.err;
    EXPECT_NE(std::string::npos, written.err.find("Wrote the sheet")) << written.err;
    EXPECT_EQ("%PDF-", ReadWholeFile(pdf).substr(0, 5));
    const std::vector<std::string> lines = PdfLines(pdf, b.dir.File("club.txt"));

    for (const char* key : {"name", "version", "firmwareName", "when", "note"}) {
        const std::string fact = Text(setup, key);
        EXPECT_TRUE(Contains(lines, fact)) << key << " '" << fact << "' is not on the sheet";
    }
    const JsonValue* params = setup.Find("parameters");
    ASSERT_TRUE(params != nullptr && params->IsArray());
    int marked = 0;
    for (const JsonValue& p : params->items()) {
        if (Int(p, "count") == 0) continue;
        const std::string label = Text(p, "label");
        const std::string* line = ItemLine(lines, Int(p, "number"), label);
        ASSERT_NE(nullptr, line) << label << " is not on the sheet";
        EXPECT_NE(std::string::npos, line->find(Text(p, "text")))
            << label << ": '" << Text(p, "text") << "' not in: " << *line;
        const bool differs = Int(p, "option") != Int(p, "default");
        EXPECT_EQ(differs, line->find(" * ") != std::string::npos) << *line;
        marked += differs ? 1 : 0;
    }
    const std::string* rotation = ItemLine(lines, 0, "Motor Rotation");
    ASSERT_NE(nullptr, rotation);
    EXPECT_NE(std::string::npos, rotation->find(" * " + Text(setup, "rotationText"))) << *rotation;
    // At least the three edited items differ (the running mode, the brake
    // strength, the boost timing's custom option; the race ESC holds others
    // away from its defaults too): the check above was not made on a sheet
    // without marks.
    EXPECT_GE(marked, 3);
    EXPECT_TRUE(Contains(lines, "* differs from the ESC's factory default"));
}

TEST(KombaSheet, APngIsOnePageOfInk) {
#ifndef KOMBA_SHEET
    GTEST_SKIP() << "this komba is built without setup sheets";
#else
    SheetBench b;
    ASSERT_TRUE(b.sim->ok());
    b.SaveSetup();
    const std::string png = b.dir.File("club.PNG");
    // A platform named for the window, on a machine without a display: the sheet
    // needs none and is drawn all the same.
    std::vector<std::string> args = {"--data", b.data(), "setups", "sheet", kName, png};
    const KombaResult written =
        RunKomba(args, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4242"}}, 60000);
    ASSERT_EQ(0, written.status) << written.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    // A4 at 150 dots per inch.
    EXPECT_EQ(1240, image.width());
    EXPECT_EQ(1754, image.height());
    int dark = 0, red = 0, inkInTopHalf = 0, inkInBottomFifth = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < 100) {
                ++dark;
                if (y < image.height() / 2) ++inkInTopHalf;
                if (y > image.height() * 4 / 5) ++inkInBottomFifth;
            }
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
        }
    }
    // Text on a white page, in the upper half where the items are; the marks in red.
    EXPECT_GT(dark, 2000);
    EXPECT_GT(inkInTopHalf, dark / 2);
    EXPECT_EQ(0, inkInBottomFifth);
    EXPECT_GT(red, 20);
#endif
}

// Where FILE is in the way: only a regular file is replaced, by a new file
// under its name; anything else is left as it was, and no part file stays.
TEST(KombaSheet, ReplacesOnlyARegularFileAndRefusesOtherTargets) {
#ifndef KOMBA_SHEET
    GTEST_SKIP() << "this komba is built without setup sheets";
#else
    SheetBench b;
    ASSERT_TRUE(b.sim->ok());
    b.SaveSetup();
    const std::string regular = b.dir.File("old.pdf");
    WriteWholeFile(regular, "an older sheet");
    struct stat before {};
    ASSERT_EQ(0, ::stat(regular.c_str(), &before));
    const std::string fifo = b.dir.File("pipe.pdf");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string folder = b.dir.File("folder.png");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    const std::string target = b.dir.File("target.png");
    WriteWholeFile(target, "kept");
    const std::string link = b.dir.File("link.png");
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));

    struct Case {
        std::string file;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {regular, 0, "Replaced the sheet"},
        {fifo, 1, "not a regular file"},
        {folder, 1, "not a regular file"},
        {link, 1, "not a regular file"},
        {b.dir.File("sheet.txt"), 2, "PDF or PNG"},
        {b.dir.File("missing-folder/sheet.pdf"), 1, "Cannot write"},
    };
    for (const Case& c : cases) {
        const KombaResult r = b.Run({"setups", "sheet", kName, c.file});
        EXPECT_EQ(c.status, r.status) << c.file << ": " << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << c.file << ": " << r.err;
        EXPECT_FALSE(std::ifstream(c.file + ".komba-part").good()) << c.file;
    }
    struct stat after {};
    ASSERT_EQ(0, ::stat(regular.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino) << "the sheet was written into the old file";
    EXPECT_EQ("%PDF-", ReadWholeFile(regular).substr(0, 5));
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ("kept", ReadWholeFile(target));
    EXPECT_FALSE(std::ifstream(b.dir.File("sheet.txt")).good());
    const KombaResult none = b.Run({"setups", "sheet", "no such setup", b.dir.File("n.pdf")});
    EXPECT_EQ(1, none.status);
    EXPECT_NE(std::string::npos, none.err.find("There is no setup")) << none.err;
#endif
}

// An export carries the factory defaults and an import takes them back; a
// backup without them (an older `read --json`) is imported, and its sheet says
// the defaults are not known rather than marking nothing as if all were default.
TEST(KombaSheet, TheFactoryDefaultsTravelThroughExportAndImport) {
    SheetBench b;
    ASSERT_TRUE(b.sim->ok());
    b.SaveSetup();
    const std::string file = b.dir.File("club.json");
    ASSERT_EQ(0, b.Run({"setups", "export", kName, file}).status);
    ASSERT_EQ(0, b.Run({"setups", "import", file, "--name", "copy"}).status);
    const JsonValue original = b.Shown(kName);
    const JsonValue copy = b.Shown("copy");
    EXPECT_EQ(Int(original, "rotationDefault"), Int(copy, "rotationDefault"));
    EXPECT_EQ(original.Find("customDefault")->Write(), copy.Find("customDefault")->Write());
    const JsonValue* a = original.Find("parameters");
    const JsonValue* c = copy.Find("parameters");
    ASSERT_TRUE(a != nullptr && c != nullptr && a->items().size() == c->items().size());
    bool someDefault = false;
    for (size_t i = 0; i < a->items().size(); ++i) {
        EXPECT_EQ(Int(a->items()[i], "default"), Int(c->items()[i], "default")) << i;
        someDefault = someDefault || Int(a->items()[i], "default") > 0;
    }
    EXPECT_TRUE(someDefault) << "the saved setup kept no factory defaults";

    // The same file without its defaults.
    std::string text = ReadWholeFile(file);
    const size_t at = text.find("\"rotationDefault\"");
    ASSERT_NE(std::string::npos, at);
    text.replace(at, std::string("\"rotationDefault\"").size(), "\"unknownKey\"");
    const std::string older = b.dir.File("older.json");
    WriteWholeFile(older, text);
    ASSERT_EQ(0, b.Run({"setups", "import", older, "--name", "older"}).status);
#ifdef KOMBA_SHEET
    const KombaResult sheet = b.Run({"setups", "sheet", "older", b.dir.File("older.pdf")});
    EXPECT_EQ(0, sheet.status) << sheet.err;
    EXPECT_NE(std::string::npos, sheet.err.find("factory defaults are not known")) << sheet.err;
#endif
}

}  // namespace
}  // namespace komba::test
