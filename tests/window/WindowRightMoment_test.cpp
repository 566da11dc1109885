// The window says the right thing at the right time, driven by pointer and key
// events against escsim: values on show before the message that reports them, the
// phases of a flash named in the strip, where a chooser with nothing to offer
// looked, a program card spoken of as a card, one truth about a connected ESC, the
// busy strip only while the port is in use, and No as the default of a question
// that loses something.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/busyview.h"
#include "app/controller/MainWindowController.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "app/progressview.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "sim/TestFirmware.h"
#include "tests/window/SimWindow.h"

namespace komba {
namespace {

using test::ShownMessage;
using test::SimWindow;
using test::SimWindowOptions;

constexpr int kRunningMode = 1;
constexpr int kDragBrake = 6;
constexpr const char* kImage = "r-mod1 V30.spg";
constexpr const char* kCardFile = "LED KOMBA V12.pgd";
constexpr const char* kRestore = "Restore the settings from before the update?";
const QColor kPink(255, 85, 180);

SimWindowOptions RaceEsc(std::vector<std::string> simArgs = {}) {
    SimWindowOptions o;
    o.profile = "race.esc";
    o.simArgs = std::move(simArgs);
    return o;
}

// Selects an item from the setup page and presses the dial left of the press
// centre (dial position 3 with four or ten values).
void TurnToLeft(SimWindow& s, int item) {
    s.ClickButton(kSetupButton);
    s.ClickButton(ItemButtonId(item));
    const int cx = s.dlg->width() / 2;
    const int cy = s.dlg->height() * 282 / 600;
    s.Click(cx - 100, cy);
}

void WriteImage(SimWindow& s, int blocks) {
    sim::SpgRequest request;
    request.blocks = blocks;
    sim::SpgFile image;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(request, image, error)) << error;
    std::ofstream(s.dir.File(kImage), std::ios::binary) << image.text;
}

void WriteCardFile(SimWindow& s, int lines) {
    sim::PgdRequest request;
    request.lines = lines;
    sim::PgdFile file;
    std::string error;
    ASSERT_TRUE(sim::BuildPgd(request, file, error)) << error;
    std::ofstream(s.dir.File(kCardFile), std::ios::binary) << file.text;
}

// Answers the firmware chooser, run modally by the window, from inside its own
// event loop: `look` first sees the window as the chooser stands over it.
class ChooserAnswerer {
public:
    explicit ChooserAnswerer(bool accept = true, std::function<void()> look = {})
        : accept_(accept), look_(std::move(look)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<CFirmwareListDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            ++shown;
            if (look_) look_();
            if (accept_) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    bool accept_;
    std::function<void()> look_;
    QTimer timer_;
};

// Every row of the settings panel as it reads now.
std::vector<std::string> PanelTexts(SimWindow& s) {
    std::vector<std::string> rows;
    for (int item = 1; item <= kParameterCount; ++item) {
        rows.push_back(s.ValueOf(item).toStdString());
    }
    return rows;
}

bool AnyPink(SimWindow& s) {
    for (int item = 1; item <= kParameterCount; ++item) {
        if (s.RowShown(item) && s.ColourOf(item) == kPink) return true;
    }
    return false;
}

bool StripShown(SimWindow& s) { return !s.dlg->Busy()->isHidden(); }

void SendKey(QWidget* to, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
}

// "Read OK" and "Send OK" speak of the values on show: the panel holds them
// (white, none pink) when the message comes, as it does after. Reading over
// unsent values, a send, and the restore that follows a flash (its read, then
// its send).
TEST(WindowRightMoment, ValuesAreOnShowBeforeTheMessageThatReportsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> said;  // the messages looked at, in their order
    };
    const Case cases[] = {
        {"read over unsent values", {"Read OK"}},
        {"send", {"Send OK"}},
        {"restore after a flash", {"Read OK", "Send OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s(RaceEsc());
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        const bool restore = c.said.size() == 2;
        // Values of the user's own, away from the ESC's and the factory's.
        TurnToLeft(s, kRunningMode);
        TurnToLeft(s, kDragBrake);
        ASSERT_EQ(s.ColourOf(kRunningMode), kPink);
        if (restore) {
            s.ClickButton(kSendButton);
            ASSERT_TRUE(s.Said("Send OK"));
            s.messages.clear();
            WriteImage(s, 40);
        }
        std::vector<std::vector<std::string>> shownAt;
        std::vector<bool> pinkAt;
        s.onMessage = [&](const ShownMessage& m) {
            if (m.text != "Read OK" && m.text.rfind("Send OK", 0) != 0) return;
            shownAt.push_back(PanelTexts(s));
            pinkAt.push_back(AnyPink(s));
        };
        s.answers[kRestore] = true;
        if (restore) {
            ChooserAnswerer chooser;
            s.ClickButton(kFirmwareButton);
            ASSERT_TRUE(s.Said("Download Success"));
        } else {
            s.ClickButton(c.said[0] == "Read OK" ? kReadButton : kSendButton);
        }
        s.onMessage = nullptr;

        ASSERT_EQ(shownAt.size(), c.said.size());
        // The panel after the last message is what the ESC holds (the state file).
        const std::vector<std::string> after = PanelTexts(s);
        const std::vector<std::string>& atLast = shownAt.back();
        EXPECT_EQ(atLast, after);
        for (size_t k = 0; k < pinkAt.size(); ++k) EXPECT_FALSE(pinkAt[k]) << c.said[k];
        sim::EscProfile held;
        ASSERT_TRUE(s.State(held));
        const EscSettings& settings = s.dlg->Link().settings;
        const uint8_t byte =
            held.settings[static_cast<size_t>(FindParameter(kDragBrake)->dumpByte)];
        EXPECT_EQ(after[kDragBrake - 1],
                  ValueText(kDragBrake, SettingsOption(kDragBrake, byte), settings));
        if (restore) {
            // Restored: the user's own drag brake (position 3: option 3, byte 2).
            EXPECT_EQ(byte, 2);
            // The read before the restore's send showed what the new firmware holds.
            EXPECT_NE(shownAt[0], after);
        }
    }
}

// The end of a flash: once the data is in, the strip names the check and then the
// ESC's set-up instead of a percent that stands still, and the strip and the bar
// are gone when "Download Success" comes.
TEST(WindowRightMoment, FlashNamesItsPhasesAndClearsTheStripBeforeItsEnd) {
    SimWindow s(RaceEsc());
    ASSERT_TRUE(s.ok());
    WriteImage(s, 120);
    ASSERT_TRUE(s.Connect());
    s.answers[kRestore] = false;

    std::vector<std::string> texts;  // the strip's texts in order, each once
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!StripShown(s)) return;
        const std::string text = s.dlg->Busy()->Text().toStdString();
        if (texts.empty() || texts.back() != text) texts.push_back(text);
    });
    watch.start();
    bool stripAtSuccess = true;
    bool barAtSuccess = true;
    s.onMessage = [&](const ShownMessage& m) {
        if (m.text != "Download Success") return;
        stripAtSuccess = StripShown(s);
        barAtSuccess = s.dlg->LastPaint().progressShown || s.dlg->Progress().isVisible();
    };
    ChooserAnswerer chooser;
    s.ClickButton(kFirmwareButton);
    watch.stop();

    ASSERT_TRUE(s.Said("Download Success"));
    EXPECT_FALSE(stripAtSuccess);
    EXPECT_FALSE(barAtSuccess);
    // Writing, then checking, then setting up, and nothing of the writing after.
    auto find = [&](const std::string& part) {
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].find(part) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    };
    const int writing = find("Writing: ");
    const int checking = find("checking the new firmware");
    const int settingUp = find("setting up the ESC");
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    ASSERT_GE(writing, 0) << all;
    EXPECT_GT(checking, writing) << all;
    EXPECT_GT(settingUp, checking) << all;
    for (size_t i = static_cast<size_t>(std::max(checking, 0)); i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].find("Writing"), std::string::npos) << texts[i];
    }
}

// The first flash gives the ESC a new identity, so a second one finds no file for
// it: the window says which folder it searched and for which model, as `komba
// flash` does, under the chooser's own words.
TEST(WindowRightMoment, ASecondFlashSaysWhereItLookedAndForWhichModel) {
    SimWindow s(RaceEsc());
    ASSERT_TRUE(s.ok());
    WriteImage(s, 20);
    ASSERT_TRUE(s.Connect());
    s.answers[kRestore] = false;
    {
        ChooserAnswerer chooser;
        s.ClickButton(kFirmwareButton);
        ASSERT_TRUE(s.Said("Download Success"));
    }
    for (int i = 0; i < 6; ++i) s.dlg->Tick();
    ASSERT_FALSE(s.dlg->Panel()->isHidden());
    s.messages.clear();
    const std::string model = s.dlg->Link().settings.versionText;

    ChooserAnswerer chooser;
    s.ClickButton(kFirmwareButton);

    EXPECT_EQ(chooser.shown, 0);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "No Related File\nLooked in " + s.dir.path() +
                                      "/ for firmware files (*.spg) for the ESC model \"" + model +
                                      "\": none of the files there is for it.");
}

// A program card on the port: the splash, the busy strip and the question speak
// of the card, and "Confirm Update?" names the file as it does for an ESC.
TEST(WindowRightMoment, AProgramCardIsSpokenOfAsACard) {
    SimWindowOptions o;
    o.simArgs = {"--card", "LED"};
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    WriteCardFile(s, 40);
    for (int i = 0; i < 6 && !s.Shown(kFirmwareButton); ++i) s.dlg->Tick();
    ASSERT_TRUE(s.Shown(kFirmwareButton));
    s.dlg->Redraw();
    const std::string splash = s.dlg->LastPaint().splash.text;
    EXPECT_NE(splash.find("program card"), std::string::npos) << splash;
    EXPECT_EQ(splash.find("ESC"), std::string::npos) << splash;

    std::vector<std::string> strip;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (StripShown(s)) strip.push_back(s.dlg->Busy()->Text().toStdString());
    });
    watch.start();
    ChooserAnswerer chooser;
    s.ClickButton(kFirmwareButton);
    watch.stop();

    ASSERT_TRUE(s.Said("Download success"));
    ASSERT_EQ(s.questions.size(), 1u);
    EXPECT_EQ(s.questions[0].text, "Confirm Update?");
    EXPECT_EQ(s.questions[0].detail,
              std::string("\"") + kCardFile + "\" will be written to the program card.");
    ASSERT_FALSE(strip.empty());
    for (const std::string& text : strip) {
        EXPECT_NE(text.find("Do not unplug the program card."), std::string::npos) << text;
        EXPECT_EQ(text.find("ESC"), std::string::npos) << text;
    }
}

// Cancel during the wait for a silent card: one message says what became of the
// card, with no bare "Fail" before it.
TEST(WindowRightMoment, CancellingACardUpdateGivesOneClearMessage) {
    SimWindowOptions o;
    o.simArgs = {"--card", "LCD", "--card-silent"};
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    sim::PgdRequest request;
    request.lines = 2;
    sim::PgdFile file;
    std::string error;
    ASSERT_TRUE(sim::BuildPgd(request, file, error)) << error;
    std::ofstream(s.dir.File("LCD KOMBA V12.pgd"), std::ios::binary) << file.text;
    for (int i = 0; i < 6 && !s.Shown(kFirmwareButton); ++i) s.dlg->Tick();
    ASSERT_TRUE(s.Shown(kFirmwareButton));

    bool cancelled = false;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QPushButton* cancel = s.dlg->Busy()->CancelButton();
        if (cancelled || s.questions.empty() || !cancel->isVisible()) return;
        cancelled = true;
        const QPoint at = cancel->mapTo(s.dlg.get(), cancel->rect().center());
        s.Click(at.x(), at.y());
    });
    ticker.start();
    ChooserAnswerer chooser;
    s.ClickButton(kFirmwareButton);
    ticker.stop();

    ASSERT_TRUE(cancelled);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].text, "Update cancelled: nothing was written to the program card.");
    EXPECT_EQ(s.messages[0].caption, "");
}

// One damaged poll makes the monitor hold the ESC not ready until its next poll.
// The window then does not say "ESC CONNECTED", and READ SETTING, SEND SETTING and
// UPDATE FIRMWARE ask the ESC itself instead of answering "Please connect the
// ESC": the ready ESC is served.
TEST(WindowRightMoment, OneDamagedPollDoesNotTellTwoStories) {
    const struct {
        const char* name;
        int button;
        const char* said;  // null: the firmware chooser comes up (and is cancelled)
    } cases[] = {
        {"READ SETTING", kReadButton, "Read OK"},
        {"SEND SETTING", kSendButton, "Send OK"},
        {"UPDATE FIRMWARE", kFirmwareButton, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth poll frame 250 reaches the ESC as 216 (250 ^ 34), whose dump
        // answers in the poll's place.
        SimWindowOptions o = RaceEsc({"--flip-frame", "250:4:34"});
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        WriteImage(s, 20);
        ASSERT_TRUE(s.Connect());
        for (int i = 0; i < 8 && !s.dlg->Link().monitor().escNotReady; ++i) s.dlg->Tick();
        ASSERT_TRUE(s.dlg->Link().monitor().escNotReady) << "the damaged poll came";
        ASSERT_FALSE(s.dlg->Panel()->isHidden()) << "the ESC's view stays up";
        EXPECT_EQ(s.dlg->LastPaint().connectionPicture, 0) << "no \"ESC CONNECTED\" meanwhile";

        ChooserAnswerer chooser(false);
        s.ClickButton(c.button);

        EXPECT_FALSE(s.Said("Please connect the ESC"));
        if (c.said != nullptr) {
            EXPECT_TRUE(s.Said(c.said));
        } else {
            EXPECT_EQ(chooser.shown, 1);
        }
        EXPECT_EQ(s.dlg->LastPaint().connectionPicture, 387) << "connected, and ready";
    }
}

// While only a chooser, a question or the checksum box is open, the port is not
// in use: the busy strip ("Do not unplug the ESC") is not shown over them.
TEST(WindowRightMoment, BusyStripOnlyWhileThePortIsInUse) {
    enum class Open { Chooser, Question, Checksums };
    const struct {
        const char* name;
        Open open;
    } cases[] = {
        {"firmware chooser", Open::Chooser},
        {"Confirm Update?", Open::Question},
        {"checksum box (key F)", Open::Checksums},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s(RaceEsc());
        ASSERT_TRUE(s.ok());
        WriteImage(s, 20);
        ASSERT_TRUE(s.Connect());
        int looked = 0;
        bool stripSeen = false;
        auto look = [&] {
            ++looked;
            stripSeen = stripSeen || StripShown(s);
        };
        s.answer = false;  // no flash
        if (c.open == Open::Chooser) {
            ChooserAnswerer chooser(false, look);
            s.ClickButton(kFirmwareButton);
        } else if (c.open == Open::Question) {
            s.dlg->SetDetailedQuestionBox([&](const QString&, const QString&, const QString&) {
                look();
                return false;
            });
            ChooserAnswerer chooser;
            s.ClickButton(kFirmwareButton);
        } else {
            s.onMessage = [&](const ShownMessage& m) {
                if (m.text.rfind("check sum", 0) == 0) look();
            };
            SendKey(s.dlg.get(), Qt::Key_F, QStringLiteral("f"));
        }
        EXPECT_EQ(looked, 1);
        EXPECT_FALSE(stripSeen);
        EXPECT_FALSE(s.dlg->Controller().busy());
    }
}

// The window's own question boxes, answered with Enter: where a Yes loses
// something (values not sent, the ESC's firmware and settings), Enter keeps it.
TEST(WindowRightMoment, EnterDoesNotDiscardOnAQuestionThatLosesSomething) {
    enum class Press { Read, Close, Update };
    const struct {
        const char* name;
        Press press;
    } cases[] = {
        {"READ SETTING over unsent values", Press::Read},
        {"close over unsent values", Press::Close},
        {"Confirm Update?", Press::Update},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowOptions o = RaceEsc();
        o.ownQuestionBoxes = true;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        WriteImage(s, 20);
        ASSERT_TRUE(s.Connect());
        TurnToLeft(s, kDragBrake);
        ASSERT_EQ(s.ColourOf(kDragBrake), kPink);
        sim::EscProfile before;
        ASSERT_TRUE(s.State(before));
        std::vector<std::string> asked;
        QTimer enter;
        enter.setInterval(20);
        QObject::connect(&enter, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            asked.push_back(box->text().toStdString());
            QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
            SendKey(focus, Qt::Key_Return, QStringLiteral("\r"));
        });
        enter.start();
        ChooserAnswerer chooser;
        const int button = c.press == Press::Read    ? kReadButton
                           : c.press == Press::Close ? kCloseButton
                                                     : kFirmwareButton;
        s.ClickButton(button);
        enter.stop();

        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(s.ColourOf(kDragBrake), kPink) << "the unsent value stays";
        EXPECT_TRUE(s.dlg->isVisible());
        EXPECT_FALSE(s.Said("Read OK"));
        EXPECT_FALSE(s.Said("Download Success"));
        sim::EscProfile after;
        ASSERT_TRUE(s.State(after));
        EXPECT_EQ(after.settings, before.settings);
        EXPECT_EQ(after.checksum1[0], before.checksum1[0]) << "no new firmware";
        EXPECT_EQ(after.checksum1[1], before.checksum1[1]);
    }
}

}  // namespace
}  // namespace komba
