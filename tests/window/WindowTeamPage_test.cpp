// The team page driven with the pointer against escsim: TEAM SETTING, a driver
// or the user's own setups, an entry of the list, Read Setting taking its values
// as pink unsent changes that SEND writes, saving what the panel shows and
// comparing an entry with it.
#include "tests/window/TeamPageSteps.h"

#include "app/controller/MainWindowController.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "setups/SetupStore.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <cstdlib>
#include <map>

namespace komba {
namespace {

using test::ClickRow;
using test::ClickText;
using test::SimWindow;

// The colour ColourOf reports for a value that was changed on the panel but not yet sent; values
// the ESC already holds report kPlainValueColor instead.
const QColor kPink(255, 85, 180);

// The team database's item columns and the parameters Read Setting takes from
// them (items 1 to 10).
const struct {
    // A column of the TeamSetting table; TeamRow writes the value of `parameter` into it.
    const char* column;
    // A ParamArray index from 1 to 10. Each one appears once, so TeamRow writes each of the team's
    // ten parameters exactly once, though not in column order: parameter 1 goes to item2 and
    // parameter 2 to item1.
    int parameter;
} kTeamColumns[] = {{"item2", 1}, {"item1", 2}, {"item3", 3},  {"item4", 4},  {"item7", 5},
                    {"item8", 6}, {"item5", 7}, {"item10", 8}, {"item9", 9}, {"item11", 10}};

// Runs one or more SQL statements on the database at `path`. A failure is recorded as a non-fatal
// test failure, with the error and the SQL, and false is returned so callers can also assert on
// it.
bool RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    char* error = nullptr;
    // The && short-circuits: if the open fails, the statements never run and `error` stays null.
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // When only the open failed there is no exec error text, so the connection's own message is
    // reported instead.
    if (!ok) ADD_FAILURE() << (error != nullptr ? error : sqlite3_errmsg(db)) << "\n" << sql;
    // Both calls are made on every path: sqlite3_free accepts null, and sqlite3_close releases the
    // handle even after a failed open.
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Reads a whole file into a string, such as the schema script the team database is built from.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ESC's values, with each of parameters 1 to 10 changed to another option.
ParamArray OtherValues(const EscSettings& s) {
    // Starts from the held values, so every item past 10 keeps what the ESC holds.
    ParamArray v = s.current;
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        const int count = s.optionCount[at];
        // Options run from 1 to count, so this steps to the next option and wraps around. With 4
        // options, 2 becomes 3 and 4 becomes 1. A parameter with a single option cannot differ and
        // is left as it is.
        v[at] = count > 1 ? s.current[at] % count + 1 : s.current[at];
    }
    return v;
}

// One team setting row of `driver` with the given parameter values (items 1 to
// 14) and motor rotation.
std::string TeamRow(int code, int driver, const std::string& teamClass, const ParamArray& v,
                    int rotation) {
    // The fixed columns. ESC model and firmware are what the list shows as the entry's third and
    // fourth fields, and item6 is always 0.
    std::string columns = "code, driver, class, date, firmware, ESC, item6, motor";
    // The date's last digit is code % 10, so code 14 ends in 4. That is the digit the compare
    // message's entry name carries.
    std::string values = std::to_string(code) + ", " + std::to_string(driver) + ", '" +
                         teamClass + "', '2026-05-0" + std::to_string(code % 10) +
                         "', 'V4.1', 'XR10 Pro', 0, " + std::to_string(rotation);
    // Items 1 to 10 go through kTeamColumns' mapping, not their own numbers.
    for (const auto& c : kTeamColumns) {
        columns += std::string(", ") + c.column;
        values += ", " + std::to_string(v[static_cast<size_t>(c.parameter)]);
    }
    // Items 11 to 14 land one column up: parameter 11 in item12 and parameter 14 in item15.
    for (int p = 11; p <= 14; ++p) {
        columns += ", item" + std::to_string(p + 1);
        values += ", " + std::to_string(v[static_cast<size_t>(p)]);
    }
    // A single INSERT statement. The constructor concatenates three of them into one RunSql call,
    // which relies on sqlite3_exec running every statement in the string.
    return "INSERT INTO TeamSetting (" + columns + ") VALUES (" + values + ");";
}

// A window connected to escsim, with a team database of three entries written beside it before any
// test touches the page.
struct TeamWindow : SimWindow {
    TeamWindow() {
        // If the window could not start, nothing is set up; each test asserts ok() first.
        if (!ok()) return;
        EXPECT_TRUE(Connect());
        const std::string db = dir.File("db.sqlite");
        // Creates the tables from the schema file before the rows are inserted; the inserts fail
        // without them.
        EXPECT_TRUE(RunSql(db, FileText(KOMBA_TEAM_SCHEMA)));
        const EscSettings& held = dlg->Link().settings;
        // The values every entry except Touring carries: each of items 1 to 10 moved one option
        // away from the ESC's.
        values = OtherValues(held);
        // Two entries of Dura (driver 1), one of Vesk that must not show with them.
        EXPECT_TRUE(RunSql(db, TeamRow(11, 1, "Mod 2WD", values, held.rotation) +
                                   TeamRow(12, 0, "Stock", values, held.rotation) +
                                   TeamRow(14, 1, "Touring", held.current, held.rotation)));
    }
    // Stays all zero until the constructor fills it; tests read it only at indices 1 to 10.
    ParamArray values{};
};

TEST(WindowTeamPage, TeamSettingOpensTheDriversAndReadSettingTakesAnEntryThatSendWrites) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Shown(kTeamSettingButton)) << "reachable as soon as the ESC is shown";
    s.ClickButton(kTeamSettingButton);
    // gtest builds the failure message only when the check fails, so messages[0] is read only when
    // there is a message.
    EXPECT_TRUE(s.messages.empty()) << s.messages[0].text;
    for (int id : {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3}) {
        EXPECT_TRUE(s.Shown(id)) << id;
    }
    EXPECT_TRUE(s.Shown(kMySetupsButton));
    EXPECT_FALSE(s.Shown(kTeamList)) << "the list comes with a driver";

    // Driver 1 owns codes 11 and 14; code 12 belongs to driver 0 and must be filtered out.
    s.ClickButton(kTeamDriver1);
    ASSERT_TRUE(s.Shown(kTeamList));
    EXPECT_TRUE(s.Shown(kTeamPanelId));
    EXPECT_TRUE(s.Shown(kReadTeamSetupButton));
    EXPECT_FALSE(s.Shown(kTeamDriver0)) << "the list takes the drivers' place";
    QTreeWidget* list = s.dlg->TeamList();
    ASSERT_EQ(list->topLevelItemCount(), 2) << "Dura's two entries only";
    // Code 14 (Touring) is higher than 11, so it comes first.
    EXPECT_EQ(EntryFields(s, 0)[0], "Touring") << "newest code first";
    const std::vector<std::string> second = EntryFields(s, 1);
    // An entry splits into four fields: the class first, the ESC model third and the firmware
    // fourth. The second field is not checked here.
    ASSERT_EQ(second.size(), 4u) << list->topLevelItem(1)->text(0).toStdString();
    EXPECT_EQ(second[0], "Mod 2WD");
    EXPECT_EQ(second[2], "XR10 Pro");
    EXPECT_EQ(second[3], "V4.1");

    // Selecting an entry only shows it on the panel. Nothing is loaded, so every value stays
    // plain.
    ClickRow(s, 1);
    const EscSettings& settings = s.dlg->Link().settings;
    const QString panel = s.dlg->TeamPanelText();
    EXPECT_TRUE(panel.contains("Mod 2WD")) << panel.toStdString();
    // The panel shows parameter 5 as the entry holds it, in the same text the window uses for that
    // option.
    EXPECT_TRUE(panel.contains(QString::fromStdString(ValueText(5, s.values[5], settings))))
        << panel.toStdString();
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(s.ColourOf(p), kPlainValueColor) << p;

    // Loading puts the entry's values into `edited`. Only those that differ from `current` turn
    // pink, which for items with more than one option is all of them, because OtherValues moved
    // each one.
    ClickText(s, kReadTeamSetupButton);
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        EXPECT_EQ(settings.edited[at], s.values[at]) << p;
        if (s.values[at] != settings.current[at]) {
            EXPECT_EQ(s.ColourOf(p), kPink) << p;
        }
    }
    // A team entry carries items 1 to 10 only, so item 11 keeps the ESC's value and its plain
    // colour.
    EXPECT_EQ(s.ColourOf(11), kPlainValueColor) << "items past 10 stay";

    s.ClickButton(kSendButton);
    EXPECT_TRUE(s.Said("Send OK"));
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    // The simulated ESC stores each option as its number less one.
    EXPECT_EQ(held.settings[static_cast<size_t>(FindParameter(1)->dumpByte)], s.values[1] - 1);
    EXPECT_EQ(held.settings[static_cast<size_t>(FindParameter(6)->dumpByte)], s.values[6] - 1);
    // Read back from the ESC: every value of the entry is held now.
    s.messages.clear();
    // After a read, `current` comes from the ESC, so matching the entry proves SEND wrote every
    // value.
    s.ClickButton(kReadButton);
    ASSERT_TRUE(s.Said("Read OK"));
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(settings.current[static_cast<size_t>(p)], s.values[static_cast<size_t>(p)]) << p;
    }
}

// The team list in the small layout: every entry whole, no sideways scroll. Four
// fields side by side cut the date and the class and needed a sideways scroll.
TEST(WindowTeamPage, TheListShowsEveryEntryWholeWithoutScrollingSideways) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    // The wrapping checks below are about the small layout; the large one is not tested here.
    ASSERT_FALSE(s.dlg->Controller().large());
    std::string model;
    {
        // The store is closed when this block ends, before the page lists the setups.
        SetupStore store(s.dir.File("data"));
        ASSERT_TRUE(store.Open()) << store.ProblemText();
        komba::Setup mine = SetupFromSettings(s.dlg->Link().settings, SetupValues::Held);
        // A name long enough to need wrapping within the list's one column.
        mine.name = "Club race on the long outdoor track, dry";
        model = mine.esc.model;
        ASSERT_FALSE(model.empty());
        ASSERT_EQ(store.Save(mine, false), SaveOutcome::Saved);
    }
    QTreeWidget* list = s.dlg->TeamList();
    const auto everyEntryWhole = [&](const char* page, const std::string& expected) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(list->isVisible());
        ASSERT_GT(list->topLevelItemCount(), 0);
        // Lets the layout settle so the scroll bar range and row rects reflect the current
        // entries.
        QApplication::processEvents();
        // A maximum of 0 means the content fits the viewport's width.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "a sideways scroll";
        const QFontMetrics metrics(list->font());
        const int width = list->columnWidth(0);
        EXPECT_LE(width, list->viewport()->width());
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            const QString text = item->text(0);
            // The whole entry within its row: wrapped where a line is too long, never cut.
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
            EXPECT_LE(needed.width(), width) << text.toStdString();
            // The row must be at least as tall as the wrapped text, or lines would be cut off.
            EXPECT_GE(list->visualItemRect(item).height(), needed.height()) << text.toStdString();
            EXPECT_NE(text.indexOf(QString::fromStdString(expected)), -1) << text.toStdString();
        }
    };
    s.ClickButton(kTeamSettingButton);
    s.ClickButton(kTeamDriver1);
    everyEntryWhole("a driver's team settings", "XR10 Pro");
    // TEAM SETTING returns to the choice of drivers, and MY SETUPS is reached from there.
    s.ClickButton(kTeamSettingButton);
    ClickText(s, kMySetupsButton);
    everyEntryWhole("my setups", model);
}

TEST(WindowTeamPage, ASavedSetupIsTakenWholeAndWritten) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    EscSettings& settings = s.dlg->Link().settings;
    // A setup of the user's own that differs in items past the team's ten too.
    komba::Setup mine = SetupFromSettings(settings, SetupValues::Held);
    mine.name = "Wet track";
    // Item 5 lies within a team entry's ten; items 11 and 14 lie past them, where only a setup of
    // the user's own reaches.
    for (int p : {5, 11, 14}) {
        const size_t at = static_cast<size_t>(p);
        const int count = settings.optionCount[at];
        // A single option could not be changed, and the checks below would then prove nothing.
        ASSERT_GT(count, 1) << p;
        mine.options[at] = settings.current[at] % count + 1;
    }
    {
        SetupStore store(UserDataFolder(""));
        ASSERT_TRUE(store.Open()) << store.ProblemText();
        ASSERT_EQ(store.Save(mine, false), SaveOutcome::Saved);
    }

    s.ClickButton(kTeamSettingButton);
    ClickText(s, kMySetupsButton);
    QTreeWidget* list = s.dlg->TeamList();
    ASSERT_TRUE(s.Shown(kTeamList));
    // The user's folder holds only this setup, so the list has exactly one entry.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(EntryFields(s, 0)[0], "Wet track");
    ClickRow(s, 0);
    EXPECT_TRUE(s.dlg->TeamPanelText().contains("Wet track"));
    ClickText(s, kReadTeamSetupButton);
    // Unlike a team entry, the setup also loads items past 10, and they turn pink too.
    for (int p : {5, 11, 14}) {
        EXPECT_EQ(settings.edited[static_cast<size_t>(p)], mine.options[static_cast<size_t>(p)]) << p;
        EXPECT_EQ(s.ColourOf(p), kPink) << p;
    }

    s.ClickButton(kSendButton);
    ASSERT_TRUE(s.Said("Send OK"));
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(held.settings[static_cast<size_t>(FindParameter(5)->dumpByte)], mine.options[5] - 1);
    s.ClickButton(kReadButton);
    for (int p : {5, 11, 14}) {
        EXPECT_EQ(settings.current[static_cast<size_t>(p)], mine.options[static_cast<size_t>(p)]) << p;
    }
}

// Every value of the ESC changed to another option, the motor rotation turned.
ParamArray AllOtherValues(const EscSettings& s) {
    // Covers every parameter, not just the first ten, so it can show which items a team entry
    // leaves untouched.
    ParamArray v = s.current;
    for (int p = 1; p <= kParameterCount; ++p) {
        const size_t at = static_cast<size_t>(p);
        const int count = s.optionCount[at];
        if (count > 1) v[at] = s.current[at] % count + 1;
    }
    return v;
}

// The team panel's rows by label: whether each is marked as one Load setup
// leaves alone.
std::map<std::string, bool> NotLoadedMarks(const SimWindow& s) {
    // Reads the panel's HTML: each "<tr>" starts a row whose first cell holds the label.
    std::map<std::string, bool> marks;
    const QStringList rows = s.dlg->TeamPanelText().split(QStringLiteral("<tr>"));
    // Piece 0 is the text before the first row, so it is skipped.
    for (int i = 1; i < rows.size(); ++i) {
        const QString& row = rows[i];
        // The label runs from the first '>' (the end of the opening cell tag) to the first
        // "</td>". For example, "<td>Drag Brake</td>…not loaded" gives the entry "Drag Brake" →
        // true.
        const int start = row.indexOf(QLatin1Char('>')) + 1;
        const QString label = row.mid(start, row.indexOf(QStringLiteral("</td>")) - start);
        marks[label.toStdString()] = row.contains(QStringLiteral("not loaded"));
    }
    return marks;
}

TEST(WindowTeamPage, LoadSetupHasANameOfItsOwnAndThePanelMarksWhatItLeaves) {
    // A team setting brings items 1 to 10 only; the user's own setup everything.
    // What the panel marks is what the button then does, row by row.
    const struct {
        const char* name;
        bool team;
    } cases[] = {{"team setting", true}, {"own setup", false}};
    // A fresh window for each case, so the first case's load cannot leak into the second.
    for (const auto& c : cases) {
        TeamWindow s;
        ASSERT_TRUE(s.ok());
        EscSettings& settings = s.dlg->Link().settings;
        // A copy, since `settings` changes when the setup is loaded.
        const EscSettings before = settings;
        const ParamArray other = AllOtherValues(before);
        // Flips a rotation of 0 to 1 and a rotation of 1 to 0.
        const int otherRotation = 1 - before.rotation;
        if (c.team) {
            // Code 20 is driver 3's only entry, which is why the list below shows exactly one row.
            ASSERT_TRUE(RunSql(s.dir.File("db.sqlite"),
                               TeamRow(20, 3, "All differ", other, otherRotation)));
        } else {
            komba::Setup mine = SetupFromSettings(before, SetupValues::Held);
            mine.name = "All differ";
            mine.options = other;
            mine.rotation = otherRotation;
            SetupStore store(UserDataFolder(""));
            ASSERT_EQ(store.Save(mine, false), SaveOutcome::Saved) << store.ProblemText();
        }
        s.ClickButton(kTeamSettingButton);
        if (c.team) {
            s.ClickButton(kTeamDriver3);
        } else {
            ClickText(s, kMySetupsButton);
        }
        ASSERT_EQ(s.dlg->TeamList()->topLevelItemCount(), 1) << c.name;
        ClickRow(s, 0);

        // Not a second READ SETTING: that one reads the ESC.
        QPushButton* load = s.dlg->TextButton(kReadTeamSetupButton);
        ASSERT_NE(load, nullptr) << c.name;
        EXPECT_EQ(load->text(), "Load setup") << c.name;
        EXPECT_TRUE(load->isVisible()) << c.name;

        // The marks are read before loading, so they state what the button is about to do.
        const std::map<std::string, bool> marks = NotLoadedMarks(s);
        ASSERT_FALSE(marks.empty()) << s.dlg->TeamPanelText().toStdString();
        ClickText(s, kReadTeamSetupButton);
        int leftAlone = 0, beyondTen = 0;
        for (int p = 1; p <= kParameterCount; ++p) {
            const size_t at = static_cast<size_t>(p);
            // A single-option item cannot differ after a load, so it tells nothing either way.
            if (before.optionCount[at] <= 1) continue;
            const auto mark = marks.find(FindParameter(p)->label);
            ASSERT_NE(mark, marks.end()) << c.name << " " << p;
            // Every other[at] differs from before, so equality here means the value was loaded.
            const bool loaded = settings.edited[at] == other[at];
            EXPECT_NE(loaded, mark->second) << c.name << ": " << mark->first;
            // A team entry loads items 1 to 10 only; the user's own setup loads every item.
            EXPECT_EQ(loaded, !c.team || p <= 10) << c.name << ": " << mark->first;
            leftAlone += mark->second ? 1 : 0;
            beyondTen += p > 10 ? 1 : 0;
        }
        ASSERT_GT(beyondTen, 0) << "the ESC offers items past the tenth";
        // For a team entry, exactly the items past 10 are marked; for the user's own setup, none
        // are.
        EXPECT_EQ(leftAlone, c.team ? beyondTen : 0) << c.name;
        // The rotation row is checked only if the panel shows one. It must be marked exactly when
        // the load left the rotation as it was.
        const auto rotation = marks.find("Motor Rotation");
        if (rotation != marks.end()) {
            EXPECT_EQ(rotation->second, settings.rotation == before.rotation) << c.name;
        }
        if (c.team) {
            EXPECT_TRUE(s.dlg->TeamPanelText().contains("not loaded")) << c.name;
        }
    }
}

TEST(WindowTeamPage, SaveCurrentSetupKeepsWhatTheEscHoldsAndNamesTheUnsentValues) {
    // A setup says what ran in the car: values only planned on the panel (pink)
    // are not saved as if the ESC held them.
    const struct {
        const char* name;
        bool pink;
        // The start of the message the save must show.
        std::string said;
    } cases[] = {
        {"nothing unsent", false, "Saved as \"Club race\"."},
        {"pink values", true, "Saved the ESC's settings as \"Club race\"."},
    };
    for (const auto& c : cases) {
        TeamWindow s;
        ASSERT_TRUE(s.ok());
        EscSettings& settings = s.dlg->Link().settings;
        // Answers the name prompt with padding. The setup is then found as "Club race", so the
        // window trims the name before saving.
        s.dlg->SetTextBox([](const QString&, const QString&, QString& text) {
            text = QStringLiteral("  Club race ");
            return true;
        });
        s.ClickButton(kTeamSettingButton);
        s.ClickButton(kTeamDriver1);
        if (c.pink) {
            ClickRow(s, 1);  // Mod 2WD: items 1 to 10 differ from the ESC's
            ClickText(s, kReadTeamSetupButton);
            ASSERT_TRUE(settings.HasUnsentChanges());
        }
        ClickText(s, kSaveSetupButton);
        ASSERT_FALSE(s.messages.empty()) << c.name;
        const std::string& said = s.messages.back().text;
        // rfind(x, 0) == 0 is a prefix test: x must open the message.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.name << ": " << said;
        for (int p = 1; p <= 10; ++p) {
            // An item is unsent when the loaded entry's value differs from what the ESC holds.
            const bool unsent = s.values[static_cast<size_t>(p)] != settings.current[static_cast<size_t>(p)];
            if (c.pink && unsent) {
                EXPECT_NE(said.find(FindParameter(p)->label), std::string::npos) << said;
            }
        }
        if (c.pink) {
            EXPECT_NE(said.find("SEND"), std::string::npos) << said;
        }

        SetupStore store(UserDataFolder(""));
        const std::optional<komba::Setup> saved = store.Find("Club race");
        ASSERT_TRUE(saved.has_value()) << c.name;
        // Pink values are not saved: every stored option equals `current`, never `edited`.
        for (int p = 1; p <= kParameterCount; ++p) {
            EXPECT_EQ(saved->options[static_cast<size_t>(p)], settings.current[static_cast<size_t>(p)])
                << c.name << ": " << FindParameter(p)->label << " as the ESC holds it";
        }
        // And the ESC itself holds them: its state, for the items whose code is
        // the option's number less one.
        sim::EscProfile held;
        ASSERT_TRUE(s.State(held));
        for (int p : {1, 6}) {
            EXPECT_EQ(saved->options[static_cast<size_t>(p)] - 1,
                      held.settings[static_cast<size_t>(FindParameter(p)->dumpByte)])
                << c.name << ": " << FindParameter(p)->label;
        }
    }
}

TEST(WindowTeamPage, CompareSaysItComparesWithThePanelAndItsUnsentValues) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    EscSettings& settings = s.dlg->Link().settings;
    s.ClickButton(kTeamSettingButton);
    s.ClickButton(kTeamDriver1);
    QPushButton* compare = s.dlg->TextButton(kCompareSetupButton);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->text(), "Compare with panel");

    // Touring holds the ESC's values; the panel too, before anything is loaded.
    ClickRow(s, 0);
    ClickText(s, kCompareSetupButton);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text,
              "\"Dura Touring 2026-05-04\" compared with the values on the panel:\n\n"
              "No differences.");

    // Mod 2WD loaded: the panel shows its values, pink; Touring now differs in
    // every one of them, and the message says those are not on the ESC.
    ClickRow(s, 1);
    ClickText(s, kReadTeamSetupButton);
    int unsent = 0;
    for (int p = 1; p <= 10; ++p) {
        // Each comparison counts as 0 or 1, so this counts the pink values.
        unsent += settings.edited[static_cast<size_t>(p)] != settings.current[static_cast<size_t>(p)];
    }
    ASSERT_GT(unsent, 0);
    // Reselects Touring so the comparison is Touring against the loaded values.
    ClickRow(s, 0);
    s.messages.clear();
    ClickText(s, kCompareSetupButton);
    ASSERT_EQ(s.messages.size(), 1u);
    const std::string& text = s.messages[0].text;
    EXPECT_EQ(text.rfind("\"Dura Touring 2026-05-04\" compared with the values on the panel (" +
                             std::to_string(unsent) + " of them not sent to the ESC yet):\n\n",
                         0),
              0u)
        << text;
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        // Touring holds `current`, so it differs from the panel exactly where a value is unsent.
        // Each such line pairs the setup's value with the panel's.
        if (settings.current[at] == settings.edited[at]) continue;
        EXPECT_NE(text.find(std::string(FindParameter(p)->label) + ": " +
                            ValueText(p, settings.current[at], settings) + " (setup) / " +
                            ValueText(p, settings.edited[at], settings) + " (panel)"),
                  std::string::npos)
            << text;
    }
}
}  // namespace
}  // namespace komba
