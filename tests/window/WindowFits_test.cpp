// The window against escsim, by pointer and keys only: CUSTOM brings back the custom
// value an item had, the layout button keeps the window on its screen, a tap on the
// background leaves the window where it is, and the texts fit their places.
#include "tests/window/SimWindow.h"

#include "app/controller/MainWindowController.h"
#include "app/controller/WindowLayout.h"
#include "app/controller/WindowControlTable.h"
#include "app/skin/GdipButton.h"
#include "settings/ParameterCatalogue.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

// Small layout, 800 by 600.
constexpr int kW = 800;
constexpr int kH = 600;
// Left of the dial's press centre: a low, ordinary value on every item.
const QPoint kDialLeft(kW / 2 - 100, kH * 282 / 600);

void ClickOn(SimWindow& s, int id) {
    ASSERT_TRUE(s.Shown(id)) << id;
    s.ClickButton(id);
}

void SendKey(QWidget& to, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &press);
}

int HeldOption(const sim::EscProfile& p, int item) {
    return p.settings[static_cast<size_t>(FindParameter(item)->dumpByte)] + 1;
}

int HeldCustom(const sim::EscProfile& p, int item) {
    const ParameterInfo& info = *FindParameter(item);
    const size_t at = static_cast<size_t>(info.customOffset);
    return info.custom16 ? p.custom[at] * 256 + p.custom[at + 1] : p.custom[at];
}

// CUSTOM after the dial took an item off its custom option brings back the custom
// value the ESC holds, and later the one the user chose from the list, never the
// ESC's factory default; a send writes what the list showed.
TEST(WindowFits, CustomBringsBackTheItemsOwnCustomValue) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    sim::EscProfile before;
    ASSERT_TRUE(s.State(before));
    EscSettings& settings = s.dlg->Link().settings;
    QComboBox& list = *s.dlg->CustomList();
    struct Case {
        const char* name;
        int item;
        int factoryDefault;  // the simulator's custom default pair, never to come back
    };
    const Case cases[] = {
        {"boost timing", 3, 50},   {"brake strength", 5, 100}, {"drag brake", 6, 5},
        {"turbo timing", 11, 10},  {"boost start RPM", 12, 3000},
        {"initial brake", 14, 10},
    };
    std::map<int, int> chosen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int held = HeldCustom(before, c.item);
        ASSERT_NE(held, c.factoryDefault) << "the case shows nothing";
        ClickOn(s, kSetupButton);
        ClickOn(s, ItemButtonId(c.item));
        s.Click(kDialLeft.x(), kDialLeft.y());
        ASSERT_FALSE(settings.IsCustom(c.item));

        ClickOn(s, kCustomButton);
        ASSERT_TRUE(settings.IsCustom(c.item));
        EXPECT_EQ(settings.CustomValue(c.item), held) << "the ESC's own custom value";
        ASSERT_TRUE(s.Shown(kCustomList));

        // Another value from the list, the dial again, CUSTOM again: the value chosen
        // in this session comes back.
        SendKey(list, list.currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
        const int picked = settings.CustomValue(c.item);
        ASSERT_NE(picked, held);
        s.Click(kDialLeft.x(), kDialLeft.y());
        ASSERT_FALSE(settings.IsCustom(c.item));
        ClickOn(s, kCustomButton);
        EXPECT_EQ(settings.CustomValue(c.item), picked) << "the value chosen before";
        EXPECT_EQ(std::stoi(list.currentText().toStdString()), picked);
        chosen[c.item] = picked;
    }
    ClickOn(s, kSendButton);
    ASSERT_TRUE(s.Said("Send OK"));
    sim::EscProfile after;
    ASSERT_TRUE(s.State(after));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeldOption(after, c.item), FindParameter(c.item)->customCount);
        EXPECT_EQ(HeldCustom(after, c.item), chosen[c.item]);
    }
}

// The screen's free area the window was given: the platform screen's, narrowed
// where the options say so.
QRect Room(const SimWindowOptions& o) {
    QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    if (o.screenWidth >= 0) room.setWidth(o.screenWidth);
    if (o.screenHeight >= 0) room.setHeight(o.screenHeight);
    return room;
}

// The layout button never puts the window, or its close button, off the screen:
// where the large layout does not fit, only the small one is offered.
TEST(WindowFits, LayoutButtonKeepsTheWindowOnItsScreen) {
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        bool startsLarge;
        std::vector<bool> largeAfterEachClick;
    };
    const Case cases[] = {
        {"an 800 x 600 screen", 800, 600, false, {false, false}},
        {"a screen the large layout fits", 1280, 1024, true, {false, true, false}},
        {"tall but too narrow for the large layout", 800, 900, true, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowOptions o;
        o.screenWidth = c.screenWidth;
        o.screenHeight = c.screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        CZT_KombaDlg& dlg = *s.dlg;
        ASSERT_EQ(dlg.IsLarge(), c.startsLarge);
        const QRect room = Room(o);
        for (size_t i = 0; i < c.largeAfterEachClick.size(); ++i) {
            SCOPED_TRACE(i);
            // Where the button sits, shown or not: a user's click there.
            const QPoint at = dlg.Button(kLayoutButton)->geometry().center();
            s.Click(at.x(), at.y());
            EXPECT_EQ(dlg.IsLarge(), c.largeAfterEachClick[i]);
            EXPECT_TRUE(room.contains(dlg.frameGeometry()))
                << dlg.frameGeometry().x() << "," << dlg.frameGeometry().y() << " "
                << dlg.width() << "x" << dlg.height();
            const QRect close(dlg.mapToGlobal(dlg.Button(kCloseButton)->geometry().topLeft()),
                              dlg.Button(kCloseButton)->size());
            EXPECT_TRUE(room.contains(close));
            // The button is there exactly when the other layout fits.
            const bool otherFits = dlg.IsLarge() || (room.width() >= kLargeWidth &&
                                                     room.height() >= kLargeHeight);
            EXPECT_EQ(s.Shown(kLayoutButton), otherFits);
        }
    }
}

// Pointer events with the given screen positions, as the display server sends them
// to the window for a press on its background (and keeps sending until the release).
class Pointer {
public:
    explicit Pointer(CZT_KombaDlg& window) : window_(window) {}
    void Press(QPoint global) { Send(QEvent::MouseButtonPress, global, Qt::LeftButton); }
    void Move(QPoint global, Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(global - window_.pos()), QPointF(global),
                      Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&window_, &e);
    }
    void Release(QPoint global) { Send(QEvent::MouseButtonRelease, global, Qt::NoButton); }

private:
    void Send(QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(global - window_.pos()), QPointF(global), Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(&window_, &e);
    }
    CZT_KombaDlg& window_;
};

// A tap on the background (a press and release within a few milliseconds, as a
// touchpad gives it) asks for no window move, so none is left running without a
// button to end it; a drag hands the move over while the button is down, or, where
// the platform has no such move, the window follows the pointer until the release.
TEST(WindowFits, BackgroundTapLeavesTheWindowWhereItIs) {
    struct Case {
        const char* name;
        int holdMs;
        std::vector<QPoint> heldMoves;  // from the press, with the button down
        bool serverMoves;               // the display server can move the window
        int systemMoves;                // moves asked of the display server
        QPoint windowMoved;             // by the window itself, at the release
    };
    const Case cases[] = {
        {"a tap", 0, {}, true, 0, {}},
        {"a 10 ms tap", 10, {}, true, 0, {}},
        {"a tap that wobbles", 5, {{2, 1}, {3, 2}}, true, 0, {}},
        {"a drag", 0, {{3, 0}, {30, 12}, {60, 24}}, true, 1, {}},
        {"a drag without the server's move", 0, {{30, 12}, {60, 24}}, false, 1, {60, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int systemMoves = 0;
        SimWindowOptions o;
        o.systemMove = [&](QWindow&) {
            ++systemMoves;
            return c.serverMoves;
        };
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        CZT_KombaDlg& dlg = *s.dlg;
        const QPoint background(kW / 2, 20);
        ASSERT_EQ(dlg.childAt(background), nullptr) << "not the background";
        const QPoint start = dlg.pos();
        const QPoint press = start + background;
        Pointer pointer(dlg);
        pointer.Press(press);
        if (c.holdMs > 0) QThread::msleep(static_cast<unsigned long>(c.holdMs));
        QPoint last = press;
        for (const QPoint& d : c.heldMoves) {
            last = press + d;
            pointer.Move(last, Qt::LeftButton);
        }
        pointer.Release(last);
        EXPECT_EQ(systemMoves, c.systemMoves);
        EXPECT_EQ(dlg.pos() - start, c.windowMoved);
        // After the release the pointer goes its way: the window stays.
        const QPoint rest = dlg.pos();
        pointer.Move(last + QPoint(150, 90), Qt::NoButton);
        pointer.Move(last + QPoint(-120, 60), Qt::NoButton);
        EXPECT_EQ(dlg.pos(), rest);
        EXPECT_EQ(systemMoves, c.systemMoves);
        EXPECT_FALSE(dlg.Controller().dragging());
    }
}


// ---- texts that fit ---------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int screenHeight;
};
const LayoutCase kLayouts[] = {{"small", 700}, {"large", 900}};

// The room a label's text takes, laid out as the label lays it out.
QRect TextRoom(const QLabel& label) {
    const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(label.font()).boundingRect(label.contentsRect(), flags, label.text());
}

// Every caption and value of the settings panel fits its row, and the panel
// scrolls to just past the legend under its last row, not on into empty space.
TEST(WindowFits, PanelTextsFitAndTheScrollEndsAtTheLastRow) {
    for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(l.name);
        SimWindowOptions o;
        o.screenHeight = l.screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        CDlgscrollable& panel = *s.dlg->Panel();
        for (int row = 1; row <= kPanelRows; ++row) {
            for (const QLabel* label : {static_cast<const QLabel*>(panel.Caption(row)),
                                        static_cast<const QLabel*>(panel.Value(row))}) {
                if (label->isHidden() || label->text().isEmpty()) continue;
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_TRUE(label->contentsRect().contains(TextRoom(*label)))
                    << "row " << row << ": needs " << TextRoom(*label).height() << " of "
                    << label->height();
            }
        }
        // The wheel over the panel, far more often than it takes to reach the end.
        const QPointF over(panel.width() / 2, panel.height() / 2);
        for (int i = 0; i < 100; ++i) {
            QWheelEvent wheel(over, panel.mapToGlobal(over), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&panel, &wheel);
        }
        ASSERT_EQ(panel.ScrollPos(), panel.Range());
        const QLabel& legend = *panel.Legend();
        const int legendBottom = legend.mapTo(&panel, QPoint(0, legend.height())).y();
        EXPECT_LE(legendBottom, panel.VisibleHeight()) << "the legend is cut";
        EXPECT_GE(legendBottom, panel.VisibleHeight() - 16) << "empty space past the legend";
        EXPECT_TRUE(legend.contentsRect().contains(TextRoom(legend)));
    }
}

QRect Place(SimWindow& s, int id) {
    if (QWidget* w = s.dlg->Button(id)) return w->geometry();
    if (QWidget* w = s.dlg->TextButton(id)) return w->geometry();
    if (id == kUpdateHostField) return s.dlg->HostField()->geometry();
    if (id == kCustomList) return s.dlg->CustomList()->geometry();
    return {};
}

// The online update page starts under the window's header line, as the left menu
// does, and nothing on it overlaps.
TEST(WindowFits, OnlineUpdatePageSitsUnderTheHeader) {
    for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(l.name);
        SimWindowOptions o;
        o.screenHeight = l.screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        ClickOn(s, kHomeButton);
        ClickOn(s, kOnlineUpdateButton);
        ASSERT_TRUE(s.Shown(kUpdateHostField));
        const int headerBottom = Place(s, kHomeButton).top();
        EXPECT_GE(Place(s, kOnlineUpdateButton).top(), headerBottom);
        const QLabel* caption = nullptr;
        for (QLabel* label : s.dlg->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Update server") && !label->isHidden()) caption = label;
        }
        ASSERT_NE(caption, nullptr);
        const QRect places[] = {Place(s, kOnlineUpdateButton), caption->geometry(),
                                Place(s, kUpdateHostField), Place(s, kCheckTeamUpdateButton),
                                Place(s, kCheckFirmwareUpdateButton)};
        for (size_t i = 0; i < std::size(places); ++i) {
            for (size_t j = i + 1; j < std::size(places); ++j) {
                EXPECT_FALSE(places[i].intersects(places[j])) << i << " and " << j;
            }
        }
    }
}

// Brake strength's custom list in the bar style opens under the bar's frame, not
// across it.
TEST(WindowFits, CustomListKeepsClearOfTheBar) {
    for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(l.name);
        SimWindowOptions o;
        o.screenHeight = l.screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        ClickOn(s, kSetupButton);
        ClickOn(s, ItemButtonId(5));
        ClickOn(s, kDisplayStyleButton);
        ASSERT_EQ(s.dlg->Controller().displayStyle(), DisplayStyle::Bar);
        ASSERT_TRUE(s.Shown(kCustomList)) << "the simulator holds a custom brake strength";
        // The frame runs round the chevrons with a margin of its own.
        QRect frame;
        for (const ChevronSlot& slot : s.dlg->LastPaint().chevrons) {
            frame = frame.united(QRect(slot.x, slot.y, 32, 50));
        }
        frame.adjust(-12, -12, 12, 12);
        EXPECT_FALSE(Place(s, kCustomList).intersects(frame))
            << "list top " << Place(s, kCustomList).top() << ", frame bottom " << frame.bottom();
    }
}

// The progress bar of a transfer stands over UPDATE FIRMWARE and covers all of its
// face: no letters show beside the bar.
TEST(WindowFits, ProgressBarCoversTheUpdateButtonsFace) {
    for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(l.name);
        SimWindowOptions o;
        o.screenHeight = l.screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        Rect r;
        ASSERT_TRUE(ControlRect(kProgressBar, s.dlg->IsLarge(), s.dlg->width(), s.dlg->height(),
                                DisplayStyle::Dial, r));
        const QRect bar(r.x, r.y, r.width, r.height);
        for (int id : LeftMenuIds()) {
            const QRect button = Place(s, id);
            if (!bar.intersects(button)) continue;
            // Over a button, the bar leaves at most its frame.
            EXPECT_TRUE(bar.contains(button.adjusted(5, 5, -5, -5))) << id;
        }
        EXPECT_TRUE(bar.intersects(Place(s, kFirmwareButton)));
    }
}

// An ESC without some items: the setup page's buttons of the others close up in
// the grid, two to a row, with no hole between them.
TEST(WindowFits, SparseEscLeavesNoHolesInTheItemGrid) {
    for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(l.name);
        SimWindowOptions o;
        o.screenHeight = l.screenHeight;
        o.profile = "sparse.esc";
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        ClickOn(s, kSetupButton);
        std::vector<QRect> shown;
        for (int item = 1; item <= kParameterCount; ++item) {
            if (s.Shown(ItemButtonId(item))) shown.push_back(Place(s, ItemButtonId(item)));
        }
        ASSERT_EQ(shown.size(), 12u) << "the sparse ESC lacks two items";
        std::sort(shown.begin(), shown.end(), [](const QRect& a, const QRect& b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        const int pitch = shown[2].top() - shown[0].top();
        ASSERT_GT(pitch, 0);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].left(), shown[i % 2].left()) << i;
            EXPECT_EQ(shown[i].top(), shown[0].top() + pitch * static_cast<int>(i / 2)) << i;
        }
        // And every button still selects its own item.
        for (int item = 1; item <= kParameterCount; ++item) {
            if (!s.Shown(ItemButtonId(item))) continue;
            ClickOn(s, ItemButtonId(item));
            EXPECT_EQ(s.dlg->Controller().selectedItem(), item);
            ClickOn(s, kSetupButton);
        }
    }
}

// The temperature reads the same way whether the connection or a read measured it.
TEST(WindowFits, TemperatureKeepsItsFormat) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    const QString connected = s.dlg->Panel()->Value(kTemperatureRow)->text();
    EXPECT_EQ(connected, QStringLiteral("25.0 C / 77 F"));
    ClickOn(s, kReadButton);
    ASSERT_TRUE(s.Said("Read OK"));
    EXPECT_EQ(s.dlg->Panel()->Value(kTemperatureRow)->text(), connected);
}

}  // namespace
}  // namespace komba
