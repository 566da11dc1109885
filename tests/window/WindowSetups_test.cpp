// The user's setups in the window, driven with the pointer against escsim: the
// named setups apart from the snapshots kept before writes, delete, rename,
// export and import as `komba setups` does them, what an empty list says, and
// the update server field that names no server until the user does.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <optional>

#include "app/controller/MainWindowController.h"
#include "settings/ParameterCatalogue.h"
#include "setups/SetupStore.h"
#include "tests/update/UpdateFixture.h"
#include "tests/window/TeamPageSteps.h"

namespace komba {
namespace {

using test::ClickRow;
using test::ClickText;
using test::ListColumn;
using test::SimWindow;

// Reads the whole file as bytes, so an export can be compared exactly with a later one or with
// text the test wrote over it.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A connected window whose store holds two named setups, saved before three
// snapshots were kept (so the snapshots are the newest).
struct SetupsWindow : SimWindow {
    // Without a working window the setup is skipped, and each test's ASSERT_TRUE(s.ok()) reports
    // the failure instead.
    SetupsWindow() {
        if (!ok()) return;
        EXPECT_TRUE(Connect());
        const EscSettings& held = dlg->Link().settings;
        // This store is a separate handle on the user data folder, and Open must succeed before
        // the saves below. The window under test is expected to list the same setups.
        SetupStore store(UserDataFolder(""));
        EXPECT_TRUE(store.Open()) << store.ProblemText();
        // Both setups start with the ESC's held values. The false passed to Save goes with a name
        // not stored yet, so each comes back Saved.
        for (const char* name : {"Club race", "Hill climb"}) {
            komba::Setup s = SetupFromSettings(held, SetupValues::Held);
            s.name = name;
            EXPECT_EQ(store.Save(s, false), SaveOutcome::Saved);
        }
        // Hill climb differs from the ESC in its brake strength.
        komba::Setup hill = *store.Find("Hill climb");
        // The value moves to the next one in 1..optionCount and wraps around, so it always differs
        // from the held one when there are two or more choices. For example, with 4 choices,
        // current 2 becomes 3 and current 4 becomes 1.
        hill.options[5] = held.current[5] % held.optionCount[5] + 1;
        // Saving again under the same name passes true, which replaces the stored Hill climb. It
        // is now the later-saved of the two, and the first test expects it at the top of the list.
        EXPECT_EQ(store.Save(hill, true), SaveOutcome::Saved);
        // Three snapshots, each kept as if before a send, so the store ends with five entries: two
        // named setups and three snapshots. The counts the tests check start from that five.
        for (int i = 0; i < 3; ++i) {
            komba::Setup kept = SetupFromSettings(held, SetupValues::Held);
            EXPECT_TRUE(store.KeepAutomatic(kept, WriteReason::Send));
        }
        // Replaces the window's text prompt. Each prompt is recorded. An unset `typed` answers
        // Cancel by returning false; otherwise its text is handed back as what the user typed.
        dlg->SetTextBox([this](const QString& prompt, const QString&, QString& text) {
            prompts.push_back(prompt.toStdString());
            if (!typed) return false;
            text = QString::fromStdString(*typed);
            return true;
        });
        // Replaces the file chooser in the same way. Whether it was a save or an open is recorded,
        // and an unset `file` acts as Cancel.
        dlg->SetFileBox([this](const QString&, bool save, QString& path) {
            fileAsks.push_back(save);
            if (!file) return false;
            path = QString::fromStdString(*file);
            return true;
        });
    }
    // The user's setups are reached from the team setting page through the My setups button.
    void OpenMine() {
        ClickButton(kTeamSettingButton);
        ClickText(*this, kMySetupsButton);
    }
    // The row of the list that shows `name`, -1 when none does.
    int RowOf(const std::string& name) const {
        // Only the first column is compared, so the match must be exact and row numbers follow the
        // list's order on screen.
        const std::vector<std::string> names = ListColumn(*this, 0);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<komba::Setup> Stored() const {
        // A fresh store reads what the window has left on disk at the moment of the call. The
        // count includes snapshots as well as named setups.
        SetupStore store(UserDataFolder(""));
        return store.List();
    }
    std::optional<komba::Setup> Find(const std::string& name) const {
        SetupStore store(UserDataFolder(""));
        std::optional<komba::Setup> found = store.Find(name);
        // An id or another kind's setup of that name is not the one asked for.
        if (found && found->name != name) found.reset();
        return found;
    }

    std::optional<std::string> typed;  // the text box's answer; none: Cancel
    std::optional<std::string> file;   // the file box's answer; none: Cancel
    std::vector<std::string> prompts;
    std::vector<bool> fileAsks;  // true: asked where to save
};

TEST(WindowSetups, NamedSetupsStandApartFromTheSnapshotsKeptBeforeWrites) {
    SetupsWindow s;
    ASSERT_TRUE(s.ok());
    s.OpenMine();
    EXPECT_EQ(ListColumn(s, 0), (std::vector<std::string>{"Hill climb", "Club race"}))
        << "the user's own first and only, however many snapshots are newer";

    QPushButton* switchList = s.dlg->TextButton(kKeptSetupsButton);
    ASSERT_NE(switchList, nullptr);
    EXPECT_EQ(switchList->text(), "Kept before writes");
    ClickText(s, kKeptSetupsButton);
    const std::vector<std::string> kept = ListColumn(s, 0);
    ASSERT_EQ(kept.size(), 3u);
    // rfind with position 0 only matches at the start, so this checks that every snapshot name
    // begins with the send prefix.
    for (const std::string& name : kept) EXPECT_EQ(name.rfind("before send ", 0), 0u) << name;

    // A snapshot chosen there loads like any setup.
    ClickRow(s, 0);
    // Loading the snapshot puts its name in the team panel and shows the button that reads the
    // setup to the ESC.
    EXPECT_TRUE(s.dlg->TeamPanelText().contains(QString::fromStdString(kept[0])));
    EXPECT_TRUE(s.Shown(kReadTeamSetupButton));
}

TEST(WindowSetups, DeleteAsksAndRemovesOnlyTheChosenSetup) {
    const struct {
        const char* name;
        bool yes;
    } cases[] = {{"Yes deletes", true}, {"No keeps", false}};
    for (const auto& c : cases) {
        // Each case builds its own window and store, so a deletion in the first case cannot affect
        // the second.
        SetupsWindow s;
        ASSERT_TRUE(s.ok());
        s.OpenMine();
        ClickRow(s, s.RowOf("Club race"));
        // The answer is set before the click, because the question hook replies with it while
        // Delete runs.
        s.answer = c.yes;
        ClickText(s, kDeleteSetupButton);
        ASSERT_EQ(s.questions.size(), 1u) << c.name;
        EXPECT_EQ(s.questions[0].text, "Delete the setup \"Club race\"?") << c.name;
        EXPECT_EQ(s.Find("Club race").has_value(), !c.yes) << c.name;
        EXPECT_TRUE(s.Find("Hill climb").has_value()) << c.name;
        // Five entries to begin with; Yes removes only Club race, leaving four.
        EXPECT_EQ(s.Stored().size(), c.yes ? 4u : 5u) << c.name;
        EXPECT_EQ(s.RowOf("Club race") >= 0, !c.yes) << c.name << ": the list shows the store";
    }
}

TEST(WindowSetups, RenameTakesANewNameOrSaysWhyNot) {
    const struct {
        const char* name;
        std::optional<std::string> typed;
        const char* nowNamed;  // the chosen setup's name afterwards
        std::string said;      // empty: nothing to say
    } cases[] = {
        {"a new name", std::string("  Wet track "), "Wet track", ""},
        {"Cancel", std::nullopt, "Club race", ""},
        {"a name taken", std::string("Hill climb"), "Club race",
         "A setup named \"Hill climb\" exists already; choose another name. Nothing was "
         "renamed."},
        {"all digits", std::string("2026"), "Club race",
         "'2026' would be taken for a setup's id: a name needs a letter. Nothing was renamed."},
        {"blank", std::string("   "), "Club race", "A setup needs a name. Nothing was renamed."},
    };
    for (const auto& c : cases) {
        SetupsWindow s;
        ASSERT_TRUE(s.ok());
        s.OpenMine();
        // The id is taken before the rename so the setup can be checked afterwards as the same
        // record under its new or old name.
        const int64_t id = s.Find("Club race")->id;
        ClickRow(s, s.RowOf("Club race"));
        s.typed = c.typed;
        ClickText(s, kRenameSetupButton);
        ASSERT_EQ(s.prompts.size(), 1u) << c.name;
        if (c.said.empty()) {
            EXPECT_TRUE(s.messages.empty()) << c.name << ": " << s.messages[0].text;
        } else {
            ASSERT_EQ(s.messages.size(), 1u) << c.name;
            EXPECT_EQ(s.messages[0].text, c.said) << c.name;
        }
        const std::optional<komba::Setup> now = s.Find(c.nowNamed);
        ASSERT_TRUE(now.has_value()) << c.name;
        EXPECT_EQ(now->id, id) << c.name << ": the same setup, under its name";
        // No case adds or removes an entry: a rename, a refusal and a Cancel all leave five.
        EXPECT_EQ(s.Stored().size(), 5u) << c.name;
        EXPECT_GE(s.RowOf(c.nowNamed), 0) << c.name;
    }
}

TEST(WindowSetups, ARenamedSnapshotBecomesANamedSetup) {
    // A snapshot the user names is one they want to keep: it joins their own
    // setups and no longer goes with the oldest snapshots.
    SetupsWindow s;
    ASSERT_TRUE(s.ok());
    s.OpenMine();
    ClickText(s, kKeptSetupsButton);
    ClickRow(s, 0);
    s.typed = "Before the final";
    ClickText(s, kRenameSetupButton);
    EXPECT_TRUE(s.messages.empty()) << s.messages[0].text;
    // Two of the three snapshots remain in the list, because the renamed one is now a named setup.
    EXPECT_EQ(ListColumn(s, 0).size(), 2u) << "gone from the snapshots";
    const std::optional<komba::Setup> named = s.Find("Before the final");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->kind, SetupKind::Saved);
    // The same button leads back to the user's own setups.
    EXPECT_EQ(s.dlg->TextButton(kKeptSetupsButton)->text(), "My setups");
    ClickText(s, kKeptSetupsButton);
    EXPECT_GE(s.RowOf("Before the final"), 0);
}

TEST(WindowSetups, ExportWritesTheFileImportReadsBack) {
    SetupsWindow s;
    ASSERT_TRUE(s.ok());
    const komba::Setup hill = *s.Find("Hill climb");
    const std::string path = s.dir.File("hill.json");
    s.OpenMine();
    ClickRow(s, s.RowOf("Hill climb"));
    s.file = path;
    ClickText(s, kExportSetupButton);
    // A single save dialog was opened, and the row chosen before the click is the one exported.
    ASSERT_EQ(s.fileAsks, std::vector<bool>{true});
    ASSERT_FALSE(s.messages.empty());
    EXPECT_EQ(s.messages.back().text, "Wrote \"Hill climb\" to " + path + ".");
    const std::string written = Text(path);
    EXPECT_NE(written.find("\"parameters\""), std::string::npos) << written;

    // Onto a file that exists only with a Yes; No leaves it as it was.
    std::ofstream(path, std::ios::trunc) << "mine";
    s.answer = false;
    ClickText(s, kExportSetupButton);
    ASSERT_EQ(s.questions.size(), 1u);
    EXPECT_EQ(s.questions[0].text, path + " exists. Replace it?");
    EXPECT_EQ(Text(path), "mine");
    s.answer = true;
    ClickText(s, kExportSetupButton);
    // With Yes, the file again holds exactly the bytes of the first export.
    EXPECT_EQ(Text(path), written);

    // Deleted, then imported again from the file: the same values under its name.
    ClickText(s, kDeleteSetupButton);
    ASSERT_FALSE(s.Find("Hill climb").has_value());
    s.messages.clear();
    // `file` still points at the export. The name stored in it is free again, so the import goes
    // through without asking for another name.
    ClickText(s, kImportSetupButton);
    // false means the file dialog was opened to read a file, not to choose where to save.
    EXPECT_EQ(s.fileAsks.back(), false);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Imported " + path + " as \"Hill climb\".");
    const std::optional<komba::Setup> back = s.Find("Hill climb");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->options, hill.options);
    EXPECT_EQ(back->custom, hill.custom);
    EXPECT_EQ(back->rotation, hill.rotation);
    EXPECT_GE(s.RowOf("Hill climb"), 0) << "shown at once";
}

TEST(WindowSetups, ImportSaysWhyAFileIsNotTaken) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> typed;  // the name asked for when the file's is taken
        std::string said;
        size_t stored;
    } cases[] = {
        {"not JSON", "hello", std::nullopt, "is not a settings backup", 5},
        {"no parameters", "{\"name\": \"x\"}", std::nullopt,
         ": not a settings backup: it needs the 14 \"parameters\" that `read --json` writes; "
         "nothing was imported.",
         5},
        {"name taken, none given", "EXPORT", std::nullopt, "Nothing was imported.", 5},
        {"name taken, another given", "EXPORT", std::string("Hill climb 2"), "as \"Hill climb 2\".",
         6},
    };
    for (const auto& c : cases) {
        SetupsWindow s;
        ASSERT_TRUE(s.ok());
        const std::string path = s.dir.File("in.json");
        s.OpenMine();
        // "EXPORT" stands for a file made by exporting Hill climb. Since Hill climb is still
        // stored, importing it runs into a name that is taken, and the text prompt decides: Cancel
        // keeps five entries, a new name makes six.
        if (c.text == "EXPORT") {
            ClickRow(s, s.RowOf("Hill climb"));
            s.file = path;
            ClickText(s, kExportSetupButton);
        } else {
            std::ofstream(path) << c.text;
        }
        s.messages.clear();
        // `file` and `typed` are set after the export, which used `file` too, so the import reads
        // the same path.
        s.file = path;
        s.typed = c.typed;
        ClickText(s, kImportSetupButton);
        ASSERT_FALSE(s.messages.empty()) << c.name;
        const std::string& said = s.messages.back().text;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(s.Stored().size(), c.stored) << c.name;
    }
}

TEST(WindowSetups, AnEmptyListSaysHowToFillIt) {
    const struct {
        const char* name;
        bool database;  // a team database without entries in the asset folder
        int source;     // the button that opens the list
        std::string hint;
    } cases[] = {
        {"my setups", false, kMySetupsButton,
         "No setups saved yet. Save current setup keeps the ESC's settings here; Import takes "
         "a file exported by komba."},
        {"snapshots", false, kKeptSetupsButton,
         "Nothing kept yet. Before every write to the ESC, komba keeps the settings it held "
         "here."},
        {"a driver", true, kTeamDriver2,
         "No team settings of Olen yet. ONLINE UPDATE on the home page fetches them: CHECK "
         "UPDATE TEAM SETTING."},
        {"no team database", false, kTeamDriver2, "There is no team database"},
    };
    for (const auto& c : cases) {
        // A plain window, without the two named setups and the snapshots of SetupsWindow, so every
        // list starts empty.
        SimWindow s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        if (c.database) {
            // The database is created in the test's folder with no entries, so the driver's list
            // is empty rather than missing.
            ASSERT_TRUE(test::MakeTeamDatabase(s.dir.File("db.sqlite"))) << c.name;
        }
        s.ClickButton(kTeamSettingButton);
        if (c.source == kTeamDriver2) {
            s.ClickButton(c.source);
        } else {
            // The snapshots button is reached from the user's setups, so that list is opened
            // first.
            if (c.source == kKeptSetupsButton) ClickText(s, kMySetupsButton);
            ClickText(s, c.source);
        }
        ASSERT_EQ(s.dlg->TeamList()->topLevelItemCount(), 0) << c.name;
        QLabel* hint = s.dlg->TeamListHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible()) << c.name;
        // Only the start of the hint is compared, as rfind at 0 matches just there.
        EXPECT_EQ(hint->text().toStdString().rfind(c.hint, 0), 0u)
            << c.name << ": " << hint->text().toStdString();
        // An empty list is explained by the hint alone, with no message box.
        EXPECT_TRUE(s.messages.empty()) << c.name << ": " << s.messages[0].text;
    }
    // A list with entries needs no hint.
    SetupsWindow s;
    ASSERT_TRUE(s.ok());
    s.OpenMine();
    EXPECT_FALSE(s.dlg->TeamListHint()->isVisible());
}

TEST(WindowSetups, TheUpdateServerFieldNamesNoServerUntilTheUserDoes) {
    // Clears any host set in the environment, so the field can only be empty unless the user types
    // a host.
    qunsetenv("KOMBA_UPDATE_HOST");
    const struct {
        const char* name;
        int check;
        const char* caption;
    } cases[] = {{"team settings", kCheckTeamUpdateButton, "check update TeamSetting"},
                 {"firmware", kCheckFirmwareUpdateButton, "check update Firmware"}};
    for (const auto& c : cases) {
        SimWindow s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        s.ClickButton(kHomeButton);
        s.ClickButton(kOnlineUpdateButton);
        QLineEdit* field = s.dlg->HostField();
        ASSERT_TRUE(field->isVisible()) << c.name;
        // The field starts empty. The placeholder only suggests what to type and must not look
        // like a real server such as localhost.
        EXPECT_EQ(field->text(), "") << c.name;
        EXPECT_FALSE(field->placeholderText().isEmpty()) << c.name;
        EXPECT_FALSE(field->placeholderText().contains("localhost")) << c.name;

        // Each check reports the missing host in a message captioned with that check's name. It
        // asks no question and starts no update check.
        s.ClickButton(c.check);
        ASSERT_EQ(s.messages.size(), 1u) << c.name;
        EXPECT_EQ(s.messages[0].text,
                  "No update server is named. Type its host (for example updates.example.com "
                  "or 192.168.1.20:8080) into the Update server field above the checks.")
            << c.name;
        EXPECT_EQ(s.messages[0].caption, c.caption) << c.name;
        EXPECT_TRUE(s.questions.empty()) << c.name;
        EXPECT_FALSE(s.dlg->UpdateChecking()) << c.name;
    }
}

}  // namespace
}  // namespace komba
