// The team page driven with the pointer against escsim: TEAM SETTING, a driver
// or the user's own setups, an entry of the list, Read Setting taking its values
// as pink unsent changes that SEND writes, saving what the panel shows and
// comparing an entry with it.
#include "tests/window/SimWindow.h"

#include "app/controller/MainWindowController.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "setups/SetupStore.h"

#include <sqlite3.h>

#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>

namespace komba {
namespace {

using test::SimWindow;

const QColor kPink(255, 85, 180);

// The team database's item columns and the parameters Read Setting takes from
// them (items 1 to 10).
const struct {
    const char* column;
    int parameter;
} kTeamColumns[] = {{"item2", 1}, {"item1", 2}, {"item3", 3},  {"item4", 4},  {"item7", 5},
                    {"item8", 6}, {"item5", 7}, {"item10", 8}, {"item9", 9}, {"item11", 10}};

bool RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    char* error = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) ADD_FAILURE() << (error != nullptr ? error : sqlite3_errmsg(db)) << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ESC's values, with each of parameters 1 to 10 changed to another option.
ParamArray OtherValues(const EscSettings& s) {
    ParamArray v = s.current;
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        const int count = s.optionCount[at];
        v[at] = count > 1 ? s.current[at] % count + 1 : s.current[at];
    }
    return v;
}

// One team setting row of `driver` with the given parameter values (items 1 to
// 14) and motor rotation.
std::string TeamRow(int code, int driver, const std::string& teamClass, const ParamArray& v,
                    int rotation) {
    std::string columns = "code, driver, class, date, firmware, ESC, item6, motor";
    std::string values = std::to_string(code) + ", " + std::to_string(driver) + ", '" +
                         teamClass + "', '2026-05-0" + std::to_string(code % 10) +
                         "', 'V4.1', 'XR10 Pro', 0, " + std::to_string(rotation);
    for (const auto& c : kTeamColumns) {
        columns += std::string(", ") + c.column;
        values += ", " + std::to_string(v[static_cast<size_t>(c.parameter)]);
    }
    for (int p = 11; p <= 14; ++p) {
        columns += ", item" + std::to_string(p + 1);
        values += ", " + std::to_string(v[static_cast<size_t>(p)]);
    }
    return "INSERT INTO TeamSetting (" + columns + ") VALUES (" + values + ");";
}

// The middle of a list row, in window coordinates.
QPoint RowCentre(const SimWindow& s, int row) {
    QTreeWidget* list = s.dlg->TeamList();
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    return list->viewport()->mapTo(s.dlg.get(), r.center());
}

void ClickRow(SimWindow& s, int row) {
    const QPoint at = RowCentre(s, row);
    s.Click(at.x(), at.y());
}

void ClickText(SimWindow& s, int id) {
    QPushButton* button = s.dlg->TextButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    const QPoint at = button->geometry().center();
    s.Click(at.x(), at.y());
}

struct TeamWindow : SimWindow {
    TeamWindow() {
        if (!ok()) return;
        EXPECT_TRUE(Connect());
        const std::string db = dir.File("db.sqlite");
        EXPECT_TRUE(RunSql(db, FileText(KOMBA_TEAM_SCHEMA)));
        const EscSettings& held = dlg->Link().settings;
        values = OtherValues(held);
        // Two entries of Dura (driver 1), one of Vesk that must not show with them.
        EXPECT_TRUE(RunSql(db, TeamRow(11, 1, "Mod 2WD", values, held.rotation) +
                                   TeamRow(12, 0, "Stock", values, held.rotation) +
                                   TeamRow(14, 1, "Touring", held.current, held.rotation)));
    }
    ParamArray values{};
};

TEST(WindowTeamPage, TeamSettingOpensTheDriversAndReadSettingTakesAnEntryThatSendWrites) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Shown(kTeamSettingButton)) << "reachable as soon as the ESC is shown";
    s.ClickButton(kTeamSettingButton);
    EXPECT_TRUE(s.messages.empty()) << s.messages[0].text;
    for (int id : {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3}) {
        EXPECT_TRUE(s.Shown(id)) << id;
    }
    EXPECT_TRUE(s.Shown(kMySetupsButton));
    EXPECT_FALSE(s.Shown(kTeamList)) << "the list comes with a driver";

    s.ClickButton(kTeamDriver1);
    ASSERT_TRUE(s.Shown(kTeamList));
    EXPECT_TRUE(s.Shown(kTeamPanelId));
    EXPECT_TRUE(s.Shown(kReadTeamSetupButton));
    EXPECT_FALSE(s.Shown(kTeamDriver0)) << "the list takes the drivers' place";
    QTreeWidget* list = s.dlg->TeamList();
    ASSERT_EQ(list->topLevelItemCount(), 2) << "Dura's two entries only";
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Touring") << "newest code first";
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Mod 2WD");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "XR10 Pro");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "V4.1");

    ClickRow(s, 1);
    const EscSettings& settings = s.dlg->Link().settings;
    const QString panel = s.dlg->TeamPanelText();
    EXPECT_TRUE(panel.contains("Mod 2WD")) << panel.toStdString();
    EXPECT_TRUE(panel.contains(QString::fromStdString(ValueText(5, s.values[5], settings))))
        << panel.toStdString();
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(s.ColourOf(p), kPlainValueColor) << p;

    s.ClickButton(kReadTeamSetupButton);
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        EXPECT_EQ(settings.edited[at], s.values[at]) << p;
        if (s.values[at] != settings.current[at]) {
            EXPECT_EQ(s.ColourOf(p), kPink) << p;
        }
    }
    EXPECT_EQ(s.ColourOf(11), kPlainValueColor) << "items past 10 stay";

    s.ClickButton(kSendButton);
    EXPECT_TRUE(s.Said("Send OK"));
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(held.settings[static_cast<size_t>(FindParameter(1)->dumpByte)], s.values[1] - 1);
    EXPECT_EQ(held.settings[static_cast<size_t>(FindParameter(6)->dumpByte)], s.values[6] - 1);
    // Read back from the ESC: every value of the entry is held now.
    s.messages.clear();
    s.ClickButton(kReadButton);
    ASSERT_TRUE(s.Said("Read OK"));
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(settings.current[static_cast<size_t>(p)], s.values[static_cast<size_t>(p)]) << p;
    }
}

TEST(WindowTeamPage, ASavedSetupIsTakenWholeAndWritten) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    EscSettings& settings = s.dlg->Link().settings;
    // A setup of the user's own that differs in items past the team's ten too.
    komba::Setup mine = SetupFromSettings(settings, SetupValues::Held);
    mine.name = "Wet track";
    for (int p : {5, 11, 14}) {
        const size_t at = static_cast<size_t>(p);
        const int count = settings.optionCount[at];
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
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Wet track");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "saved");
    ClickRow(s, 0);
    EXPECT_TRUE(s.dlg->TeamPanelText().contains("Wet track"));
    s.ClickButton(kReadTeamSetupButton);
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

TEST(WindowTeamPage, SaveCurrentSetupKeepsWhatThePanelShowsAndCompareNamesTheDifferences) {
    TeamWindow s;
    ASSERT_TRUE(s.ok());
    EscSettings& settings = s.dlg->Link().settings;
    std::vector<std::string> asked;
    s.dlg->SetTextBox([&asked](const QString& prompt, const QString&, QString& text) {
        asked.push_back(prompt.toStdString());
        text = QStringLiteral("  Club race ");
        return true;
    });
    s.ClickButton(kTeamSettingButton);
    s.ClickButton(kTeamDriver1);
    ClickRow(s, 1);  // Mod 2WD: items 1 to 10 differ from the ESC's
    s.ClickButton(kReadTeamSetupButton);
    const ParamArray shown = settings.edited;

    ClickText(s, kSaveSetupButton);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_TRUE(s.Said("Saved as \"Club race\".")) << (s.messages.empty() ? "" : s.messages.back().text);
    {
        SetupStore store(UserDataFolder(""));
        ASSERT_TRUE(store.Open());
        const std::optional<komba::Setup> saved = store.Find("Club race");
        ASSERT_TRUE(saved.has_value());
        for (int p = 1; p <= 10; ++p) {
            EXPECT_EQ(saved->options[static_cast<size_t>(p)], shown[static_cast<size_t>(p)])
                << "the pink value, not the ESC's: " << p;
        }
    }

    // The chosen entry against the panel, which now shows its values.
    s.messages.clear();
    ClickText(s, kCompareSetupButton);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "No differences");
    // The other entry holds the ESC's values: all ten differ from the panel.
    ClickRow(s, 0);
    s.messages.clear();
    ClickText(s, kCompareSetupButton);
    ASSERT_EQ(s.messages.size(), 1u);
    const std::string& text = s.messages[0].text;
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        if (settings.current[at] == shown[at]) continue;
        EXPECT_NE(text.find(std::string(FindParameter(p)->label) + ": " +
                            ValueText(p, settings.current[at], settings) + " (setup) / " +
                            ValueText(p, shown[at], settings) + " (panel)"),
                  std::string::npos)
            << text;
    }

    // A name taken asks before it replaces; No keeps the first.
    s.answer = false;
    s.messages.clear();
    ClickText(s, kSaveSetupButton);
    ASSERT_EQ(s.questions.size(), 1u);
    EXPECT_EQ(s.questions[0].text, "A setup named \"Club race\" exists. Replace it?");
    EXPECT_TRUE(s.messages.empty());
}

}  // namespace
}  // namespace komba
