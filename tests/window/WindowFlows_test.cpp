// The main window end to end against escsim: connecting, reading, sending, the
// defaults, the rotation, TEAM SETTING, the layout switch, the custom value, the
// firmware update through its chooser, and the ESC going away.
#include "tests/window/SimWindow.h"

#include "app/controller/MainWindowController.h"
#include "app/controller/WindowLayout.h"
#include "app/progressview.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "setups/SetupStore.h"
#include "sim/TestFirmware.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

constexpr int kRunningMode = 1;
constexpr int kBrakeStrength = 5;
constexpr int kDragBrake = 6;
const QColor kPink(255, 85, 180);

// The dump byte the simulator stores for an item.
uint8_t Stored(const sim::EscProfile& p, int item) {
    return p.settings[static_cast<size_t>(FindParameter(item)->dumpByte)];
}

// Selects an item from the setup page and presses the dial left of the press centre
// (angle pi/2: dial position 3 with four, ten or twelve values).
void TurnToLeft(SimWindow& s, int item) {
    s.Button(kSetupButton);
    s.Button(ItemButtonId(item));
    const int cx = s.dlg->width() / 2;
    const int cy = s.dlg->height() * 282 / 600;
    s.Click(cx - 100, cy);
}

TEST(WindowFlows, ConnectsAndIdentifiesTheEsc) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    EXPECT_FALSE(s.dlg->EscPresent());
    s.dlg->Redraw();
    EXPECT_EQ(s.dlg->LastPaint().splashPicture, 1106);
    ASSERT_TRUE(s.Connect());

    CZT_KombaDlg& dlg = *s.dlg;
    EXPECT_TRUE(dlg.EscPresent());
    EXPECT_EQ(dlg.Link().monitor().viewState, ViewState::Shown);
    EXPECT_EQ(dlg.Link().settings.versionText, "V4.1-0");
    EXPECT_EQ(dlg.Link().settings.profile, 1);
    EXPECT_EQ(dlg.Link().settings.optionCount[kBrakeStrength], 12);
    EXPECT_TRUE(dlg.LastPaint().connected);
    EXPECT_EQ(dlg.LastPaint().splashPicture, 0);
    EXPECT_EQ(dlg.LastPaint().connectionPicture, 387);
    for (int id = kHomeButton; id <= kFirmwareButton; ++id) EXPECT_TRUE(s.Shown(id)) << id;
    EXPECT_TRUE(s.Shown(kTeamSettingButton)) << "the team page is reachable with any ESC";
    // The drift switch belongs to the drift profile only.
    EXPECT_FALSE(s.Shown(kDriftBarPicture));
    EXPECT_EQ(dlg.Panel()->Value(4)->text(), QStringLiteral("V4.1-0"));
    EXPECT_EQ(s.ValueOf(kRunningMode),
              QString::fromStdString(ValueText(kRunningMode, 2, dlg.Link().settings)));
    EXPECT_EQ(s.ColourOf(kRunningMode), kPlainValueColor);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(s.questions.empty());
}

TEST(WindowFlows, ReadBringsBackTheEscsValues) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    TurnToLeft(s, kRunningMode);
    ASSERT_EQ(settings.edited[kRunningMode], 1);
    ASSERT_EQ(s.ColourOf(kRunningMode), kPink);

    s.Button(kReadButton);

    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Read OK");
    EXPECT_EQ(settings.edited[kRunningMode], 2) << "the ESC's byte 1";
    EXPECT_FALSE(settings.changed[kRunningMode]);
    EXPECT_EQ(s.ColourOf(kRunningMode), kPlainValueColor);
    EXPECT_EQ(s.ValueOf(kRunningMode),
              QString::fromStdString(ValueText(kRunningMode, 2, settings)));
}

TEST(WindowFlows, SendStoresTheChangedValuesInTheEsc) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    TurnToLeft(s, kRunningMode);  // option 1
    TurnToLeft(s, kDragBrake);    // position 3 of ten: option 3
    EXPECT_EQ(s.ColourOf(kDragBrake), kPink);

    s.Button(kSendButton);

    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Send OK");
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(Stored(held, kRunningMode), 0);
    EXPECT_EQ(Stored(held, kDragBrake), 2);
    EXPECT_EQ(held.settings[kRotationDumpByte], 1) << "unchanged";
    EXPECT_EQ(s.ColourOf(kRunningMode), kPlainValueColor);
    EXPECT_EQ(s.ColourOf(kDragBrake), kPlainValueColor);
}

TEST(WindowFlows, DefaultSettingThenSendWritesTheDefaults) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;

    s.Button(kDefaultButton);

    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(settings.edited[kRunningMode], 1);
    EXPECT_EQ(settings.edited[kBrakeStrength], 5);
    for (int item = 1; item <= kParameterCount; ++item) {
        EXPECT_TRUE(settings.changed[static_cast<size_t>(item)]) << item;
        if (settings.optionCount[static_cast<size_t>(item)] > 0) {
            EXPECT_EQ(s.ColourOf(item), kPink) << item;
        }
    }
    EXPECT_EQ(s.dlg->Panel()->Value(kMotorRotationRow)->text(), QStringLiteral("CW"));

    s.Button(kSendButton);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Send OK");
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    for (int byte = 1; byte <= 16; ++byte) {
        if (byte == kExtra8DumpByte) continue;
        EXPECT_EQ(held.settings[static_cast<size_t>(byte)],
                  held.defaults[static_cast<size_t>(byte)])
            << byte;
    }
}

TEST(WindowFlows, MotorRotationFlipsAndIsSent) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    CDlgscrollable& panel = *s.dlg->Panel();
    ASSERT_TRUE(s.Shown(kRotationButton)) << "three rotation options";
    ASSERT_EQ(panel.Value(kMotorRotationRow)->text(), QStringLiteral("CCW"));

    s.Button(kRotationButton);
    EXPECT_EQ(panel.Value(kMotorRotationRow)->text(), QStringLiteral("CW"));
    EXPECT_EQ(panel.Value(kMotorRotationRow)->TextColor(), kPink);
    EXPECT_EQ(s.dlg->Link().settings.rotation, 0);

    s.Button(kSendButton);
    EXPECT_TRUE(s.Said("Send OK"));
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(held.settings[kRotationDumpByte], 0);
    EXPECT_EQ(panel.Value(kMotorRotationRow)->TextColor(), kPlainValueColor);

    s.Button(kRotationButton);
    EXPECT_EQ(panel.Value(kMotorRotationRow)->text(), QStringLiteral("CCW"));
}

// TEAM SETTING opens the team page: the drivers and the user's own setups to
// choose from, and no value changes until Read Setting is pressed.
TEST(WindowFlows, TeamSettingOpensTheTeamPageAndChangesNoValue) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    TurnToLeft(s, kDragBrake);
    MainWindowController& c = s.dlg->Controller();
    const EscSettings before = s.dlg->Link().settings;

    s.ClickButton(kTeamSettingButton);

    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(c.selectedItem(), 0);
    EXPECT_EQ(c.page(), Page::Team);
    for (int id : {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3}) {
        EXPECT_TRUE(s.Shown(id)) << id;
    }
    EXPECT_FALSE(s.Shown(kDialPicture)) << "the item view made way";
    const EscSettings& after = s.dlg->Link().settings;
    EXPECT_EQ(after.edited, before.edited);
    EXPECT_EQ(after.changed, before.changed);
    EXPECT_EQ(after.unsaved, before.unsaved);
    EXPECT_FALSE(s.Shown(kTeamList));
}

TEST(WindowFlows, LayoutSwitchKeepsPageSelectionValuesAndMarks) {
    // A screen the large layout fits, though too low to start with it.
    SimWindowOptions o;
    o.screenWidth = 1280;
    o.screenHeight = 768;
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    TurnToLeft(s, kDragBrake);
    s.Button(kDisplayStyleButton);
    CZT_KombaDlg& dlg = *s.dlg;
    MainWindowController& c = dlg.Controller();
    const EscSettings before = dlg.Link().settings;
    ASSERT_EQ(dlg.size(), QSize(800, 600));
    ASSERT_FALSE(dlg.IsLarge());

    s.Button(kLayoutButton);

    EXPECT_TRUE(dlg.IsLarge());
    EXPECT_EQ(dlg.size(), QSize(1024, 768));
    EXPECT_TRUE(dlg.Panel()->IsLarge());
    EXPECT_EQ(c.selectedItem(), kDragBrake);
    EXPECT_EQ(c.displayStyle(), DisplayStyle::Bar);
    EXPECT_EQ(dlg.LastPaint().item, kDragBrake);
    EXPECT_EQ(dlg.LastPaint().dialPosition, 3);
    const EscSettings& after = dlg.Link().settings;
    EXPECT_EQ(after.edited, before.edited);
    EXPECT_EQ(after.changed, before.changed);
    EXPECT_EQ(s.ColourOf(kDragBrake), kPink);
    EXPECT_EQ(s.ColourOf(kRunningMode), kPlainValueColor);
    EXPECT_EQ(s.ValueOf(kDragBrake),
              QString::fromStdString(ValueText(kDragBrake, 3, after)));
    EXPECT_EQ(dlg.Button(kCloseButton)->geometry(), QRect(988, 10, 16, 16));

    s.Button(kLayoutButton);
    EXPECT_EQ(dlg.size(), QSize(800, 600));
    EXPECT_EQ(c.selectedItem(), kDragBrake);
    EXPECT_EQ(s.ColourOf(kDragBrake), kPink);
}

// Brake strength with twelve values: CUSTOM, then an entry of the drop-down list.
TEST(WindowFlows, CustomBrakeStrengthIsChosenAndSent) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    ASSERT_EQ(settings.optionCount[kBrakeStrength], 12);
    TurnToLeft(s, kBrakeStrength);  // an ordinary value first
    ASSERT_FALSE(settings.IsCustom(kBrakeStrength));

    s.Button(kCustomButton);

    EXPECT_TRUE(settings.IsCustom(kBrakeStrength));
    EXPECT_EQ(settings.CustomValue(kBrakeStrength), 75) << "the ESC's own custom value";
    QComboBox& list = *s.dlg->CustomList();
    ASSERT_TRUE(s.Shown(kCustomList));
    ASSERT_GT(list.count(), 1);
    EXPECT_EQ(list.currentText().trimmed(), QStringLiteral("75%"));
    EXPECT_EQ(s.dlg->LastPaint().dialPosition, -1);
    EXPECT_EQ(s.dlg->LastPaint().knobPicture, 871);

    // The user steps the closed list one entry up.
    const int from = list.currentIndex();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &up);
    ASSERT_EQ(list.currentIndex(), from - 1);
    const std::string chosen = list.currentText().toStdString();
    const int v = std::stoi(chosen);
    ASSERT_NE(v, 75);

    EXPECT_EQ(settings.CustomValue(kBrakeStrength), v) << chosen;
    const auto bytes = settings.CustomBytes(kBrakeStrength);
    EXPECT_EQ(bytes[0], v / 256);
    EXPECT_EQ(bytes[1], v % 256);
    EXPECT_TRUE(settings.changed[kBrakeStrength]);
    EXPECT_EQ(s.ColourOf(kBrakeStrength), kPink);
    EXPECT_TRUE(s.ValueOf(kBrakeStrength).contains(QString::number(v)))
        << s.ValueOf(kBrakeStrength).toStdString();

    s.Button(kSendButton);
    EXPECT_TRUE(s.Said("Send OK"));
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(Stored(held, kBrakeStrength), 11) << "the custom option";
    const size_t at = static_cast<size_t>(FindParameter(kBrakeStrength)->customOffset);
    EXPECT_EQ(held.custom[at] * 256 + held.custom[at + 1], v);
}

// An ESC that uses every freedom its protocol leaves (codes the catalogue does
// not know, a custom value between the editor's steps, an invalid checksum word,
// replies whose first byte is 0): the window connects, shows it as it is, and a
// send by pointer writes back exactly what the ESC held.
TEST(WindowFlows, AnUnusualEscConnectsAndASendKeepsItsValues) {
    SimWindowOptions o;
    o.profile = "unusual.esc";
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect()) << s.dlg->Link().monitor().identifyProblem;
    const EscSettings& settings = s.dlg->Link().settings;
    EXPECT_EQ(s.dlg->Panel()->Value(4)->text(), QStringLiteral("V4.1-0?"));
    EXPECT_EQ(s.ValueOf(2), QStringLiteral("Unrecognised")) << "an unknown cut-off";
    EXPECT_EQ(s.ValueOf(12), QStringLiteral("Custom 4500RPM"));
    EXPECT_EQ(s.ValueOf(kBrakeStrength), QStringLiteral("Custom: 150%"));
    EXPECT_EQ(settings.checksum1Text, "");
    sim::EscProfile before;
    ASSERT_TRUE(s.State(before));

    // The boost start RPM's list offers the step below the ESC's own value.
    s.ClickButton(kSetupButton);
    s.ClickButton(ItemButtonId(12));
    ASSERT_TRUE(s.Shown(kCustomList));
    EXPECT_EQ(s.dlg->CustomList()->currentText().trimmed(), QStringLiteral("4000RPM"));
    EXPECT_FALSE(settings.changed[12]) << "showing the list changes nothing";

    s.ClickButton(kSendButton);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text,
              "Send OK\nMotor Rotation kept as the ESC had it\nVoltage Cutoff kept as the ESC "
              "had it\nThrottle Punch kept as the ESC had it");
    sim::EscProfile after;
    ASSERT_TRUE(s.State(after));
    EXPECT_EQ(after.settings, before.settings);
    EXPECT_EQ(after.custom, before.custom);

    s.ClickButton(kReadButton);
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[1].text, "Read OK");
    EXPECT_EQ(s.ValueOf(12), QStringLiteral("Custom 4500RPM"));
}

// Accepts the firmware chooser, run modally by the window, with its preselection,
// noting what it listed. Its timer only fires inside the dialog's own event loop.
class ChooserAnswerer {
public:
    ChooserAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    int shown = 0;
    std::vector<std::string> listed;

private:
    void Answer() {
        auto* dialog = qobject_cast<CFirmwareListDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        ++shown;
        if (auto* list = dialog->findChild<QComboBox*>()) {
            for (int i = 0; i < list->count(); ++i) {
                listed.push_back(list->itemText(i).toStdString());
            }
        }
        dialog->accept();
    }
    QTimer timer_;
};

// What a firmware update through the window showed on its way.
struct FlashSeen {
    int chooserShown = 0;
    std::vector<std::string> listed;
    bool barShownAtSuccess = false;
};

// A Solvanta-R ESC (its chooser lists the "r-" files without asking for the model)
// flashed with a full-size image from the window's asset folder.
void FlashFromTheWindow(SimWindow& s, FlashSeen& seen) {
    sim::SpgRequest request;
    request.blocks = sim::kMaxImageBlocks;
    sim::SpgFile image;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(request, image, error)) << error;
    std::ofstream(s.dir.File("r-mod1 V30.spg"), std::ios::binary) << image.text;
    std::ofstream(s.dir.File("s-mod1 V30.spg"), std::ios::binary) << image.text;  // not for R
    ASSERT_TRUE(s.Connect());

    s.onMessage = [&s, &seen](const test::ShownMessage& m) {
        if (m.text != "Download Success") return;
        seen.barShownAtSuccess = s.dlg->LastPaint().progressShown;
    };
    ChooserAnswerer chooser;
    s.Button(kFirmwareButton);
    s.onMessage = nullptr;
    seen.chooserShown = chooser.shown;
    seen.listed = chooser.listed;
}

TEST(WindowFlows, FirmwareUpdateThroughTheChooser) {
    SimWindowOptions o;
    o.profile = "race.esc";
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    FlashSeen seen;
    s.answers["Restore the settings from before the update?"] = false;  // the defaults stay
    FlashFromTheWindow(s, seen);

    EXPECT_EQ(seen.chooserShown, 1);
    ASSERT_EQ(seen.listed.size(), 1u);
    EXPECT_NE(seen.listed[0].find("V30"), std::string::npos) << seen.listed[0];
    ASSERT_EQ(s.questions.size(), 2u);
    EXPECT_EQ(s.questions[0].text, "Confirm Update?");
    EXPECT_EQ(s.questions[1].text, "Restore the settings from before the update?");
    EXPECT_TRUE(s.Said("Download Success"));
    // The transfer is over before its last message: no bar stands under it.
    EXPECT_FALSE(seen.barShownAtSuccess);
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    EXPECT_EQ(held.settings[kRotationDumpByte], held.defaults[kRotationDumpByte])
        << "a flashed ESC gets the defaults written";
    EXPECT_EQ(Stored(held, kRunningMode), held.defaults[3]);
    EXPECT_TRUE(s.dlg->TimerActive()) << "the monitor runs again";
    for (int i = 0; i < 10 && s.dlg->Panel()->isHidden(); ++i) s.dlg->Tick();
    EXPECT_FALSE(s.dlg->Panel()->isHidden());
}

// TEAM SETTING is in the menu when the ESC is back after a firmware update, and
// opens the team page.
TEST(WindowFlows, TeamSettingIsThereAfterAFirmwareUpdate) {
    SimWindowOptions o;
    o.profile = "race.esc";
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    FlashSeen seen;
    FlashFromTheWindow(s, seen);
    ASSERT_TRUE(s.Said("Download Success"));
    for (int i = 0; i < 4; ++i) s.dlg->Tick();
    ASSERT_TRUE(s.Shown(kTeamSettingButton));
    s.messages.clear();
    s.Button(kTeamSettingButton);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(s.dlg->Controller().page(), Page::Team);
    EXPECT_TRUE(s.Shown(kTeamDriver0));
}

// The settings of the parameters and the rotation as the simulator holds them.
std::vector<uint8_t> HeldSettings(const sim::EscProfile& p) {
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= kParameterCount; ++n) bytes.push_back(Stored(p, n));
    bytes.push_back(p.settings[kRotationDumpByte]);
    return bytes;
}

// After a finished update the window offers the settings kept before it back:
// Yes writes them onto the new firmware (but for an item the new firmware offers
// with another count, which stays at its default and is named), No leaves its
// defaults. Either way the snapshot stays among the user's setups.
TEST(WindowFlows, AFinishedUpdateOffersTheSettingsFromBeforeIt) {
    const std::string restore = "Restore the settings from before the update?";
    const struct {
        const char* name;
        bool yes;
        std::vector<std::string> simArgs;
        bool runningModeLeft;  // the new firmware has three running modes, not four
    } cases[] = {
        {"Yes", true, {}, false},
        {"No", false, {}, false},
        {"Yes, another count", true, {"--flashed-count", "3:3"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowOptions o;
        o.profile = "race.esc";
        o.simArgs = c.simArgs;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        // Settings of the user's own, away from the factory defaults.
        TurnToLeft(s, kRunningMode);
        TurnToLeft(s, kDragBrake);
        s.ClickButton(kRotationButton);
        s.ClickButton(kSendButton);
        ASSERT_TRUE(s.Said("Send OK"));
        sim::EscProfile before;
        ASSERT_TRUE(s.State(before));
        s.answers[restore] = c.yes;
        s.messages.clear();
        s.questions.clear();

        FlashSeen seen;
        FlashFromTheWindow(s, seen);

        ASSERT_TRUE(s.Said("Download Success"));
        ASSERT_EQ(s.questions.size(), 2u);
        EXPECT_EQ(s.questions[1].text, restore);
        EXPECT_NE(s.questions[1].detail.find("\"before firmware update "), std::string::npos)
            << s.questions[1].detail;
        sim::EscProfile after;
        ASSERT_TRUE(s.State(after));
        const std::string left =
            "The new firmware offers other choices for these items; they stay at its defaults: "
            "Running Mode.";
        EXPECT_EQ(s.Said(left), c.runningModeLeft);
        if (!c.yes) {
            EXPECT_EQ(Stored(after, kRunningMode), after.defaults[3]) << "the new defaults";
            EXPECT_NE(HeldSettings(after), HeldSettings(before));
        } else if (c.runningModeLeft) {
            EXPECT_EQ(Stored(after, kRunningMode), after.defaults[3]);
            EXPECT_EQ(Stored(after, kDragBrake), Stored(before, kDragBrake));
            EXPECT_EQ(after.settings[kRotationDumpByte], before.settings[kRotationDumpByte]);
        } else {
            EXPECT_EQ(HeldSettings(after), HeldSettings(before));
        }
        SetupStore store(UserDataFolder(""));
        ASSERT_TRUE(store.Open()) << store.ProblemText();
        int flashes = 0;
        for (const komba::Setup& kept : store.List()) {
            flashes += kept.name.rfind("before firmware update ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(flashes, 1);
    }
}

// A store that cannot take the snapshot (here: not a database) stops a send
// until the user says to write anyway, and is left as it was.
TEST(WindowFlows, SettingsThatCannotBeKeptAreWrittenOnlyWhenTheUserSaysSo) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        SimWindow s;
        ASSERT_TRUE(s.ok());
        const std::string folder = UserDataFolder("");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string junk = "not a database, and it stays that way";
        std::ofstream(folder + "/" + kSetupStoreName, std::ios::binary) << junk;
        ASSERT_TRUE(s.Connect());
        sim::EscProfile before;
        ASSERT_TRUE(s.State(before));
        TurnToLeft(s, kDragBrake);
        s.answer = yes;

        s.ClickButton(kSendButton);

        ASSERT_EQ(s.questions.size(), 1u);
        const std::string& q = s.questions[0].text;
        EXPECT_EQ(q.rfind("The settings on the ESC could not be kept (", 0), 0u) << q;
        EXPECT_NE(q.find(folder), std::string::npos) << "names the store: " << q;
        const std::string tail = "). Write anyway?";
        ASSERT_GT(q.size(), tail.size());
        EXPECT_EQ(q.substr(q.size() - tail.size()), tail) << q;
        sim::EscProfile after;
        ASSERT_TRUE(s.State(after));
        EXPECT_EQ(Stored(after, kDragBrake) != Stored(before, kDragBrake), yes);
        std::ifstream in(folder + "/" + kSetupStoreName, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
    }
}

// An ESC that stops answering is dropped at the fourth missed poll; one that is
// unplugged takes its port along, so after the first missed poll the failed opens
// count, and the view goes at the sixth.
TEST(WindowFlows, LostEscDropsTheView) {
    struct Case {
        const char* name;
        bool unplug;
        int dropTick;  // counted from the first missed poll
    };
    const Case cases[] = {{"silent", false, 4}, {"unplugged", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowOptions o;
        if (!c.unplug) o.simArgs = {"--stop-after-polls", "12"};
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        s.Button(kSetupButton);
        s.Button(ItemButtonId(kDragBrake));
        if (c.unplug) s.sim->Stop();

        const MonitorState& m = s.dlg->Link().monitor();
        int missed = 0;
        for (int tick = 0; tick < 40 && m.viewState != ViewState::Hidden; ++tick) {
            s.dlg->Tick();
            if (missed > 0 || m.failCount > 0 || m.viewState == ViewState::Hidden) ++missed;
            if (m.viewState != ViewState::Hidden) {
                EXPECT_FALSE(s.dlg->Panel()->isHidden()) << missed;
                EXPECT_EQ(s.dlg->Controller().selectedItem(), kDragBrake) << missed;
            }
        }
        EXPECT_EQ(missed, c.dropTick);
        EXPECT_TRUE(s.dlg->Panel()->isHidden());
        EXPECT_FALSE(s.dlg->EscPresent());
        EXPECT_EQ(s.dlg->Controller().selectedItem(), 0);
        EXPECT_FALSE(s.Shown(kHomeButton));
        EXPECT_FALSE(s.Shown(kDialPicture));
        EXPECT_TRUE(s.Shown(kCloseButton));
        s.dlg->Redraw();
        EXPECT_EQ(s.dlg->LastPaint().splashPicture, 1106);
        EXPECT_TRUE(s.messages.empty());
    }
}

}  // namespace
}  // namespace komba
