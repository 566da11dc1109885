#pragma once
// The main window's decisions without the window: pages, groups, the handler of
// every control, availability, the drift switch, the layout switch, pointer presses
// and drags on the dial, bar and arrows, and what a paint draws. The Qt window feeds
// events in and carries out what the controller asks of its WindowSurface.
#include <array>
#include <string>
#include <vector>

#include "app/controller/DialGeometry.h"
#include "app/controller/SplashNotice.h"
#include "app/controller/TeamPage.h"
#include "app/controller/WindowControls.h"
#include "app/controller/WindowLayout.h"
#include "app/controller/WindowSurface.h"
#include "link/EscLink.h"

namespace komba {

struct FirmwareContext;
class StoreSnapshotKeeper;

enum class Page { None, Home, Setup, Team, OnlineUpdate };

// The drift sound switch; off until its on end is pressed.
enum class DriftSoundState { On = 1, Off = 2 };

// How the progress bar stands: a firmware transfer reports its percentage
// (Transfer); only Transfer and Shown paint the bar, Hidden is the resting mode.
enum class ProgressMode { Transfer = 0, Shown = 1, NotShown = 2, Hidden = 3 };

// What one paint draws, in order. Picture numbers are PNG resources; 0 is none.
struct PaintPlan {
    int backgroundBitmap = 0;

    bool progressShown = false;
    int progressPercent = 0;
    int progressFill = 0;
    std::string progressText;  // "%d%%"
    Rect progressRect;

    int splashPicture = 0;  // over the whole window while not connected

    bool connected = false;
    int connectionPicture = 0;
    Rect connectionRect;
    Rect settingsFrameRect;  // the settings frame picture, placed by a connected paint
    bool panelRows = false;  // write the value rows of all items

    int item = 0;  // 0: no item view
    int itemBackground = 0;
    int captionPicture = 0;
    int stylePicture = 0;
    DisplayStyle style = DisplayStyle::Dial;
    int dialPosition = 0;   // as painted (-1 for a custom value)
    int knobPicture = 0;    // dial style
    std::array<ChevronSlot, 10> chevrons{};  // bar style
    std::string valueText;
    // The dial style's numbers, each saying the option it selects for the item.
    std::vector<DialMark> dialMarks;
    bool customEditorShown = false;

    // What the splash says (with a splash picture only): why no ESC is shown and
    // what to do.
    SplashNotice splash;
};

class MainWindowController {
public:
    MainWindowController(EscLink& link, WindowSurface& surface);

    // Start-up placement: every control, the button pictures and both panels (hidden)
    // for the chosen layout. The window sizes itself.
    void Initialise(bool large);
    // The free area of the window's screen. The layout button is offered only where
    // the other layout fits it (a smaller one always does better): a window larger
    // than its screen puts its close button out of reach. Unset: either fits.
    void SetScreenRoom(int width, int height);
    // The layout button may switch to the other layout now.
    bool LayoutSwitchOffered() const;
    // The firmware commands' context (button 1009 and the keys); may stay unset.
    void SetFirmwareContext(FirmwareContext* context) { firmware_ = context; }
    // Where the settings kept before a firmware update are found, so they can be
    // put back once it finished; may stay unset.
    void SetSnapshotKeeper(StoreSnapshotKeeper* keeper) { keeper_ = keeper; }
    // Values of the team setup that button 1022 copies, and whether the team
    // database is present.
    void SetTeamSetup(bool databasePresent, const ParamArray& values);
    // Where the team page finds the team database and the user's own setups.
    void SetSetupSources(const std::string& teamDatabasePath, const std::string& userDataFolder);
    // A row of the team page's list was chosen (-1: none).
    void OnTeamListChoice(int row);
    const TeamPage& teamPage() const { return teamPage_; }

    // A button press. False for ids this controller leaves to the window (the update
    // checks 1024 and 1025, unknown ids).
    bool OnButton(int id);
    // A new selection in the custom value list 1090.
    void OnCustomListChoice(const std::string& text);
    // Left button press in the client area, outside child controls.
    void OnPress(int x, int y);
    // Pointer move with the left button held; acts while dragging, and starts the
    // window move a background press asked for once the pointer has travelled.
    void OnDrag(int x, int y, int clientWidth, int clientHeight);
    // Left button release (also a move that finds the button already up).
    void OnRelease();
    // A press on the background waits for the pointer to move before the window
    // moves with it: a tap that releases at once must not start a move that then
    // has no release to end it.
    bool windowMovePending() const { return windowMovePending_; }
    // The connection monitor connected or disconnected (the monitor's viewState).
    void OnConnectionChanged();
    // Item rows, item buttons, the rotation button and the drift switch by the
    // current option counts and connection.
    void ApplyAvailability();
    // A key-down; true when the firmware commands took it.
    bool OnKey(char key);
    // Firmware transfer progress: painted in the Transfer and Shown modes.
    void SetProgress(ProgressMode mode, int percent);
    // Reload every button's pictures (layout or firmware profile changed).
    void LoadButtonPictures();
    // Why the port cannot be opened, with what to do; empty once it opens. True
    // when the text changed.
    bool SetConnectionTrouble(const std::string& text);
    // A firmware update finished: TEAM SETTING joins the connected ESC's menu.
    void OnFirmwareUpdated();

    // What a paint draws, read from the state; building a plan changes nothing.
    PaintPlan BuildPaintPlan() const;

    // A port operation started from the window runs. Its waits let the window's
    // events through, so every command arriving meanwhile (buttons, keys, presses
    // on the dial, bar and arrows, list choices) is refused: operations on the
    // port never overlap, and the record the operation works on stays its own.
    // A press on the background still moves the window.
    bool busy() const { return busyDepth_ > 0; }
    // Work of the window's own that waits (the update check's download) is busy
    // the same way: every command is refused until it ends.
    void BeginWindowWork();
    void EndWindowWork();

    Page page() const { return page_; }
    int selectedItem() const { return selectedItem_; }
    DisplayStyle displayStyle() const { return style_; }
    float knobAngle() const { return knobAngle_; }
    int dialPosition() const { return dialPosition_; }
    int previousDialPosition() const { return previousDialPosition_; }
    int currentValue() const { return currentValue_; }
    bool dragging() const { return dragging_; }
    DriftSoundState driftSoundState() const { return driftState_; }
    bool driftMediaCreated() const { return driftMediaCreated_; }
    bool large() const { return large_; }
    int width() const { return width_; }
    int height() const { return height_; }
    ProgressMode progressMode() const { return progressMode_; }
    int progressPercent() const { return progressPercent_; }
    int teamDriver() const { return teamDriver_; }
    int backgroundBitmap() const;

    // False when values not sent to the ESC are there and the user would rather
    // keep them than `what` ("Read the ESC's settings", "Close komba").
    bool MayDiscardUnsent(const char* what);

private:
    EscSettings& settings() { return link_.settings; }
    // Brings the state in line with what changed, then asks the window to repaint.
    void Repaint();
    // The selected item's value and dial position agree from its selection on.
    void AlignSelectedItem();
    bool Connected() const { return link_.monitor().viewState != ViewState::Hidden; }
    int Count(int item) const;

    void HideUpdateGroup();
    void HideTeamGroup();
    void HideItemGroup();
    void ShowItemView();
    // The layout flag and the window size that goes with it.
    void SetLayout(bool large);
    // Control `id` where the layout and display style put it.
    void Place(int id);
    void PlaceAllControls();
    void PlaceStyleControls();
    void PlacePanels();

    void RunFirmwareUpdate();
    // After a finished update: offers the settings kept before it back.
    void OfferRestore();
    void Home();
    void Setup();
    void SelectItem(int item);
    void SwitchStyle();
    void Custom();
    void SwitchLayout();
    void TeamDriver(int driver);
    void TeamSettingPage();
    void ReadTeamSetup();
    void OnlineUpdate();
    bool PressDrift(int x, int y);
    void ArmWindowMove(int x, int y);
    bool PressItem(int x, int y);
    void AfterPositionChange();
    void ShowCustomEditorIfOffered();
    // Whether CUSTOM can set the item's custom option.
    bool CustomOffered(int item) const;
    // CUSTOM and the custom list as the selected item and its value call for.
    void SyncCustomControls();
    void StoreValue();
    // Marks the controller busy for a port operation's length (nesting allowed).
    class BusyScope;

    EscLink& link_;
    WindowSurface& surface_;
    FirmwareContext* firmware_ = nullptr;
    StoreSnapshotKeeper* keeper_ = nullptr;
    bool updateFinished_ = false;  // the update running now said it finished

    Page page_ = Page::None;
    int selectedItem_ = 0;
    DisplayStyle style_ = DisplayStyle::Dial;
    float knobAngle_ = 0.0f;
    int dialPosition_ = 0;
    int previousDialPosition_ = 0;
    int currentValue_ = 0;
    bool dragging_ = false;
    bool captured_ = false;
    bool windowMovePending_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int roomWidth_ = 0;
    int roomHeight_ = 0;
    DriftSoundState driftState_ = DriftSoundState::Off;
    bool driftMediaCreated_ = false;
    bool large_ = false;
    int width_ = kSmallWidth;
    int height_ = kSmallHeight;
    ProgressMode progressMode_ = ProgressMode::Hidden;
    int progressPercent_ = 0;
    int teamDriver_ = 0;
    int editorItem_ = 0;  // the item the custom list was last filled for
    bool teamDatabasePresent_ = false;
    bool firmwareUpdated_ = false;
    ParamArray teamValues_{};
    TeamPage teamPage_;
    std::string connectionTrouble_;
    int busyDepth_ = 0;
};

}  // namespace komba
