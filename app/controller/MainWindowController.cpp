#include "app/controller/MainWindowController.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/controller/ButtonPictures.h"
#include "app/controller/WindowControlTable.h"
#include "firmware/flows/FirmwareUpdate.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "settings/flows/SettingsFlows.h"
#include "setups/RestoreAfterFlash.h"
#include "setups/StoreSnapshotKeeper.h"

namespace komba {

namespace {

constexpr int kItemViewPictures[] = {kStylePicture, kItemDialFramePicture, kDialPicture,
                                     kItemCaptionPicture, kItemBackgroundPicture};

bool ValidItem(int item) { return item >= 1 && item <= kParameterCount; }

size_t At(int item) { return static_cast<size_t>(item); }

// An item's dial position and value go together: a set dial position decides the
// value, and a cleared one (0) is taken from the value. These give what the item
// shows either way without changing the record.
int ShownDial(const EscSettings& s, int item, int count) {
    const int dial = s.dialPosition[At(item)];
    return dial != 0 ? dial : OptionToDial(s.edited[At(item)], count);
}

int ShownValue(const EscSettings& s, int item, int count) {
    const int dial = s.dialPosition[At(item)];
    return dial != 0 ? DialToOption(dial, count) : s.edited[At(item)];
}

// Items whose CUSTOM press turns the value into the custom option.
bool TakesCustomValue(int item) {
    switch (item) {
        case 3: case 5: case 6: case 8: case 11: case 12: case 14: return true;
        default: return false;
    }
}

}  // namespace

MainWindowController::MainWindowController(EscLink& link, WindowSurface& surface)
    : link_(link), surface_(surface), teamPage_(link.settings, surface) {}

void MainWindowController::Initialise(bool large) {
    SetLayout(large);
    PlaceAllControls();
    LoadButtonPictures();
    surface_.PlaceControl(kSettingsPanelId, SettingsPanelRect(large_, width_, height_));
    surface_.ShowControl(kSettingsPanelId, false);
    Rect team;
    ControlRect(kTeamPanelFramePicture, large_, width_, height_, style_, team);
    surface_.PlaceControl(kTeamPanelId, team);
    surface_.ShowControl(kTeamPanelId, false);
}

void MainWindowController::SetTeamSetup(bool databasePresent, const ParamArray& values) {
    teamDatabasePresent_ = databasePresent;
    teamValues_ = values;
}

void MainWindowController::SetSetupSources(const std::string& teamDatabasePath,
                                           const std::string& userDataFolder) {
    teamPage_.SetSources(teamDatabasePath, userDataFolder);
}

int MainWindowController::Count(int item) const {
    return ValidItem(item) ? link_.settings.optionCount[At(item)] : 0;
}

int MainWindowController::backgroundBitmap() const {
    const bool p6 = link_.settings.profile == kProfileStock1;
    if (large_) return p6 ? 569 : 267;
    return p6 ? 613 : 548;
}

// ---- groups --------------------------------------------------------------------

void MainWindowController::HideUpdateGroup() {
    const int ids[] = {kOnlineUpdateButton, kCheckTeamUpdateButton, kCheckFirmwareUpdateButton,
                       kUpdateHostField};
    for (int id : ids) surface_.ShowControl(id, false);
}

void MainWindowController::HideTeamGroup() {
    const int ids[] = {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3,
                       kReadTeamSetupButton, kTeamList, kTeamPanelId,
                       kMySetupsButton, kSaveSetupButton, kCompareSetupButton};
    for (int id : ids) surface_.ShowControl(id, false);
}

void MainWindowController::HideItemGroup() {
    for (int item = 1; item <= kParameterCount; ++item) {
        surface_.ShowControl(ItemButtonId(item), false);
    }
    surface_.ShowControl(kDisplayStyleButton, false);
    surface_.ShowControl(kTeamList, false);
    surface_.ShowControl(kTeamPanelId, false);
    for (int id : kItemViewPictures) surface_.ShowControl(id, false);
    surface_.ShowControl(kHomePicture, false);
    surface_.ShowControl(kCustomButton, false);
    surface_.ShowControl(kCustomList, false);
    if (!Connected()) {
        surface_.ShowControl(kSettingsPanelId, false);
        for (int id : LeftMenuIds()) surface_.ShowControl(id, false);
        HideUpdateGroup();
    }
}

void MainWindowController::ShowItemView() {
    surface_.ShowControl(kStylePicture, true);
    surface_.ShowControl(kItemDialFramePicture, true);
    surface_.ShowControl(kItemCaptionPicture, true);
    surface_.ShowControl(kItemBackgroundPicture, true);
    surface_.ShowControl(kDialPicture, style_ == DisplayStyle::Dial);
}

// ---- layout --------------------------------------------------------------------

void MainWindowController::SetLayout(bool large) {
    large_ = large;
    width_ = large ? kLargeWidth : kSmallWidth;
    height_ = large ? kLargeHeight : kSmallHeight;
}

void MainWindowController::Place(int id) {
    Rect r;
    if (ControlRect(id, large_, width_, height_, style_, r)) surface_.PlaceControl(id, r);
}

void MainWindowController::PlaceAllControls() {
    for (int id : LayoutControlIds()) Place(id);
}

void MainWindowController::PlaceStyleControls() {
    const int ids[] = {kItemCaptionPicture, kStylePicture, kItemDialFramePicture, kCustomButton,
                       kCustomList};
    for (int id : ids) Place(id);
}

void MainWindowController::LoadButtonPictures() {
    for (int id : LayoutControlIds()) {
        ButtonPictures p;
        if (FindButtonPictures(id, large_, link_.settings.profile, p)) {
            surface_.LoadButtonPictures(id, p.normal, p.alternate);
        }
    }
}

void MainWindowController::PlacePanels() {
    surface_.PlaceControl(kSettingsPanelId, SettingsPanelRect(large_, width_, height_));
    surface_.PlaceControl(kTeamPanelId, TeamPanelRect(large_, width_, height_));
}

void MainWindowController::SetScreenRoom(int width, int height) {
    roomWidth_ = width;
    roomHeight_ = height;
    surface_.ShowControl(kLayoutButton, LayoutSwitchOffered());
}

bool MainWindowController::LayoutSwitchOffered() const {
    // Back to the small layout is always a step towards fitting.
    return large_ || LayoutFits(true, roomWidth_, roomHeight_);
}

void MainWindowController::SwitchLayout() {
    if (!LayoutSwitchOffered()) return;
    Repaint();
    surface_.ReleaseButtonPictures();
    SetLayout(!large_);
    surface_.SetWindowLayout(large_, width_, height_, backgroundBitmap(), true);
    PlaceAllControls();
    LoadButtonPictures();
    PlacePanels();
    surface_.ShowControl(kLayoutButton, LayoutSwitchOffered());
}

// ---- repainting ----------------------------------------------------------------

void MainWindowController::Repaint() {
    // What changed since the last repaint is brought in line before the window asks
    // for its plan: a window without an ESC has no page and no selected item, the
    // rotation row follows the rotation, and a set dial position decides the value.
    const ViewState view = link_.monitor().viewState;
    if (view == ViewState::Hidden) {
        page_ = Page::None;
        selectedItem_ = 0;
    } else if (view == ViewState::Shown) {
        settings().rotationText = RotationText(settings().rotation);
    }
    const int item = selectedItem_;
    if (ValidItem(item) && settings().dialPosition[At(item)] != 0) {
        settings().edited[At(item)] = ShownValue(settings(), item, Count(item));
    }
    SyncCustomControls();
    surface_.Redraw();
}

bool MainWindowController::CustomOffered(int item) const {
    const ParameterInfo* info = FindParameter(item);
    // Only an item whose list really ends with the custom entry can take it: any
    // other count has no such option to write.
    return ValidItem(item) && info != nullptr && TakesCustomValue(item) &&
           info->customCount != 0 && Count(item) == info->customCount;
}

void MainWindowController::SyncCustomControls() {
    // CUSTOM is the one way to a custom option the dial and bar cannot reach (brake
    // strength's twelfth), so it stands whenever the selected item has one. The list
    // belongs to the selected item while its value is the custom one, and to no
    // other: a list left over from another item would write into that item's bytes.
    const int item = page_ == Page::None && Connected() ? selectedItem_ : 0;
    surface_.ShowControl(kCustomButton, CustomOffered(item));
    const bool listWanted =
        ValidItem(item) && settings().IsCustom(item) && FindCustomEditor(item) != nullptr;
    if (listWanted) {
        if (editorItem_ != item || !surface_.ControlShown(kCustomList)) {
            ShowCustomEditorIfOffered();
        }
    } else {
        if (surface_.ControlShown(kCustomList)) surface_.ShowControl(kCustomList, false);
        editorItem_ = 0;
    }
}

void MainWindowController::AlignSelectedItem() {
    const int item = selectedItem_;
    if (!ValidItem(item)) return;
    EscSettings& s = settings();
    const int n = Count(item);
    const int value = ShownValue(s, item, n);
    const int dial = ShownDial(s, item, n);
    s.edited[At(item)] = value;
    s.dialPosition[At(item)] = dial;
}

// ---- busy ----------------------------------------------------------------------

class MainWindowController::BusyScope {
public:
    explicit BusyScope(MainWindowController& c) : c_(c) {
        if (c_.busyDepth_++ == 0) c_.surface_.BusyChanged(true);
    }
    ~BusyScope() {
        if (--c_.busyDepth_ == 0) c_.surface_.BusyChanged(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MainWindowController& c_;
};

void MainWindowController::BeginWindowWork() {
    if (busyDepth_++ == 0) surface_.BusyChanged(true);
}

void MainWindowController::EndWindowWork() {
    if (busyDepth_ > 0 && --busyDepth_ == 0) surface_.BusyChanged(false);
}

// ---- buttons -------------------------------------------------------------------

namespace {

// The steps around a button's own action, in this order: the click sound first, then
// the action, then the settings panel's rows, then the repaint.
enum ButtonStep { kClick = 1, kRefreshPanel = 2, kRepaintAfter = 4 };

}  // namespace

bool MainWindowController::OnButton(int id) {
    // Taken and ignored: the window shows its buttons disabled meanwhile.
    if (busy()) return true;
    const int item = ItemOfButton(id);
    if (item != 0) {
        SelectItem(item);
        return true;
    }
    using Action = void (*)(MainWindowController&);
    struct Handler {
        int id;
        int steps;
        Action action;
    };
    // CUSTOM and the team setup's Read Setting decide for themselves whether they
    // click and repaint; the update checks are the window's.
    static const Handler kHandlers[] = {
        {kCloseButton, kClick,
         [](MainWindowController& c) {
             if (c.MayDiscardUnsent("Close komba")) c.surface_.CloseWindow();
         }},
        {kLayoutButton, kRepaintAfter, [](MainWindowController& c) { c.SwitchLayout(); }},
        {kHomeButton, kClick | kRepaintAfter, [](MainWindowController& c) { c.Home(); }},
        {kSetupButton, kClick | kRepaintAfter, [](MainWindowController& c) { c.Setup(); }},
        {kSendButton, kClick | kRefreshPanel | kRepaintAfter,
         [](MainWindowController& c) { SendSettings(c.link_); }},
        {kReadButton, kClick | kRefreshPanel | kRepaintAfter,
         [](MainWindowController& c) { ReadSettings(c.link_); }},
        {kDefaultButton, kClick | kRefreshPanel | kRepaintAfter,
         [](MainWindowController& c) { c.settings().AdoptDefaults(); }},
        {kRotationButton, kClick | kRefreshPanel | kRepaintAfter,
         [](MainWindowController& c) { c.settings().ToggleRotation(); }},
        {kFirmwareButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.RunFirmwareUpdate(); }},
        {kTeamSettingButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.TeamSettingPage(); }},
        {kDisplayStyleButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.SwitchStyle(); }},
        {kCustomButton, 0, [](MainWindowController& c) { c.Custom(); }},
        {kReadTeamSetupButton, 0, [](MainWindowController& c) { c.ReadTeamSetup(); }},
        {kOnlineUpdateButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.OnlineUpdate(); }},
        {kTeamDriver0, kRepaintAfter, [](MainWindowController& c) { c.TeamDriver(0); }},
        {kTeamDriver1, kRepaintAfter, [](MainWindowController& c) { c.TeamDriver(1); }},
        {kTeamDriver2, kRepaintAfter, [](MainWindowController& c) { c.TeamDriver(2); }},
        {kTeamDriver3, kRepaintAfter, [](MainWindowController& c) { c.TeamDriver(3); }},
        {kMySetupsButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.TeamDriver(kMySetupsSource); }},
        {kSaveSetupButton, kClick | kRepaintAfter,
         [](MainWindowController& c) { c.teamPage_.SaveCurrent(); }},
        {kCompareSetupButton, kClick, [](MainWindowController& c) { c.teamPage_.CompareChosen(); }},
    };
    for (const Handler& h : kHandlers) {
        if (h.id != id) continue;
        if ((h.steps & kClick) != 0) surface_.PlayClick();
        // The question comes before the port is taken: nothing is busy while the
        // user decides.
        if (id == kReadButton && !MayDiscardUnsent("Read the ESC's settings")) {
            // Kept: the read does not run.
        } else if (id == kSendButton || id == kReadButton || id == kFirmwareButton) {
            BusyScope scope(*this);
            h.action(*this);
        } else {
            h.action(*this);
        }
        if ((h.steps & kRefreshPanel) != 0) surface_.RefreshPanel();
        if ((h.steps & kRepaintAfter) != 0) Repaint();
        return true;
    }
    return false;
}

void MainWindowController::RunFirmwareUpdate() {
    if (firmware_ == nullptr) return;
    // The update says itself when it finished (OnFirmwareUpdated); a cancelled or
    // failed one leaves the menu as it was. A card update lets the card go however
    // it ends (CardReleased): the monitor offers whatever is on the port next.
    const auto kept = [this] {
        return keeper_ != nullptr && keeper_->LastFlashSnapshot().has_value()
                   ? keeper_->LastFlashSnapshot()->id
                   : int64_t{0};
    };
    const int64_t keptBefore = kept();
    updateFinished_ = false;
    UpdateFirmware(*firmware_);
    // Only a snapshot this update kept is offered: a blank ESC in its loader has
    // none, and an earlier update's belongs to another moment, perhaps another ESC.
    if (updateFinished_ && kept() != 0 && kept() != keptBefore) OfferRestore();
}

void MainWindowController::OfferRestore() {
    const komba::Setup before = *keeper_->LastFlashSnapshot();
    if (!surface_.AskYesNoAbout("Restore the settings from before the update?",
                                "They are kept in your setups as \"" + before.name +
                                    "\"; No leaves the new firmware's defaults.",
                                "Firmware Update")) {
        return;
    }
    ApplyReport report;
    const FlowResult result = RestoreAfterFlash(link_, before, report);
    surface_.RefreshPanel();
    if (result.outcome != FlowOutcome::Done) return;
    std::string text;
    if (!report.skipped.empty()) {
        text = "The new firmware offers other choices for these items; they stay at its "
               "defaults: " + ParameterLabels(report.skipped) + ".";
    }
    if (!report.unknown.empty()) {
        text += std::string(text.empty() ? "" : "\n") +
                "These items held values komba does not know before the update; they stay at "
                "the new firmware's defaults: " + ParameterLabels(report.unknown) + ".";
    }
    if (!text.empty()) surface_.Message(text, "Firmware Update");
}

void MainWindowController::OnFirmwareUpdated() {
    // From the end of a firmware update on, a connected ESC's menu has TEAM SETTING
    // as well.
    firmwareUpdated_ = true;
    updateFinished_ = true;
    if (Connected()) surface_.ShowControl(kTeamSettingButton, true);
}

bool MainWindowController::MayDiscardUnsent(const char* what) {
    if (!link_.settings.HasUnsentChanges()) return true;
    return surface_.AskBeforeLoss(std::string("The changed values (pink) have not been sent to "
                                              "the ESC. ") +
                                      what + " and lose them?",
                                  "", "");
}

bool MainWindowController::SetConnectionTrouble(const std::string& text) {
    if (text == connectionTrouble_) return false;
    connectionTrouble_ = text;
    return true;
}

void MainWindowController::Home() {
    page_ = Page::Home;
    selectedItem_ = 0;
    surface_.ShowControl(kCheckTeamUpdateButton, false);
    surface_.ShowControl(kCheckFirmwareUpdateButton, false);
    surface_.ShowControl(kUpdateHostField, false);
    // The update checks need no ESC and nothing else uses the home page's
    // centre: ONLINE UPDATE waits there.
    surface_.ShowControl(kOnlineUpdateButton, true);
    surface_.ShowControl(kHomePicture, true);
    HideItemGroup();
    HideTeamGroup();
}

void MainWindowController::Setup() {
    if (selectedItem_ == 0) surface_.RecaptureButtonBackgrounds();
    LoadButtonPictures();
    page_ = Page::Setup;
    selectedItem_ = 0;
    HideTeamGroup();
    HideUpdateGroup();
    surface_.ShowControl(kCustomButton, false);
    surface_.ShowControl(kCustomList, false);
    for (int id : kItemViewPictures) surface_.ShowControl(id, false);
    surface_.ShowControl(kHomePicture, false);
    surface_.ShowControl(kDisplayStyleButton, false);
    ApplyAvailability();
}

void MainWindowController::SelectItem(int item) {
    if (!ValidItem(item)) return;
    surface_.PlayClick();
    page_ = Page::None;
    selectedItem_ = item;
    AlignSelectedItem();
    HideItemGroup();
    HideTeamGroup();
    HideUpdateGroup();
    ShowItemView();
    surface_.ShowControl(kDisplayStyleButton, true);
    Repaint();
}

void MainWindowController::SwitchStyle() {
    const bool listShown = surface_.ControlShown(kCustomList);
    if (listShown) surface_.ShowControl(kCustomList, false);
    if (style_ == DisplayStyle::Dial) {
        style_ = DisplayStyle::Bar;
        surface_.ShowControl(kDialPicture, false);
    } else {
        style_ = DisplayStyle::Dial;
        if (selectedItem_ != 0) surface_.ShowControl(kDialPicture, true);
    }
    PlaceStyleControls();
    if (listShown) surface_.ShowControl(kCustomList, true);
}

void MainWindowController::Custom() {
    const int item = selectedItem_;
    if (!ValidItem(item)) return;
    surface_.ShowControl(kStylePicture, true);
    if (style_ == DisplayStyle::Dial) surface_.SetPicture(kDialPicture, KnobPicture(-1));
    if (CustomOffered(item)) {
        // The item's own changed mark (set by ReturnToCustom) says what is unsent; the
        // record-wide flag belongs to the motor rotation. A dial turn before does not
        // cost the item its custom value: it comes back, not the factory default.
        settings().ReturnToCustom(item);
        dialPosition_ = -1;
        previousDialPosition_ = -1;
        currentValue_ = settings().edited[At(item)];
        ShowCustomEditorIfOffered();
        surface_.RefreshPanel();
    }
    Repaint();
}

void MainWindowController::ShowCustomEditorIfOffered() {
    const int item = selectedItem_;
    const ParameterInfo* info = FindParameter(item);
    if (info == nullptr || info->customCount == 0 || Count(item) != info->customCount) return;
    editorItem_ = item;
    surface_.ShowCustomEditor(CustomEditorEntries(item),
                              CustomEditorPreselection(item, settings().CustomValue(item)));
}

void MainWindowController::OnCustomListChoice(const std::string& text) {
    if (busy()) return;
    const int item = selectedItem_;
    if (!ValidItem(item)) return;
    if (FindCustomEditor(item) == nullptr) {
        surface_.LoadButtonPictures(kCustomButton, 566, 566);
        surface_.ShowControl(kCustomButton, true);
        return;
    }
    // The list's entries are those of the item it was filled for; a choice made while
    // another item is selected, or once the value has left its custom option, is not
    // this item's to take.
    if (editorItem_ != item || !settings().IsCustom(item)) {
        Repaint();
        return;
    }
    // A text the list never offers changes nothing.
    if (!settings().ApplyCustomText(item, text)) return;
    surface_.RefreshPanel();
    Repaint();
}

void MainWindowController::TeamSettingPage() {
    // The four drivers and the user's own setups to choose from; the list, the
    // panel and Read Setting come with a choice.
    page_ = Page::Team;
    selectedItem_ = 0;
    teamPage_.Close();
    HideItemGroup();
    HideTeamGroup();
    HideUpdateGroup();
    const int ids[] = {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3, kMySetupsButton};
    for (int id : ids) surface_.ShowControl(id, true);
}

void MainWindowController::TeamDriver(int driver) {
    HideTeamGroup();
    page_ = Page::Team;
    teamDriver_ = driver;
    selectedItem_ = 0;
    HideItemGroup();
    surface_.ShowControl(kTeamList, true);
    surface_.ShowControl(kTeamPanelId, true);
    surface_.ShowControl(kReadTeamSetupButton, true);
    surface_.ShowControl(kSaveSetupButton, true);
    surface_.ShowControl(kCompareSetupButton, true);
    teamPage_.Open(driver);
}

void MainWindowController::OnTeamListChoice(int row) {
    if (busy() || page_ != Page::Team) return;
    teamPage_.Choose(row);
}

void MainWindowController::ReadTeamSetup() {
    if (teamPage_.chosen() >= 0) {
        surface_.PlayClick();
        teamPage_.ReadChosen();
        surface_.RefreshPanel();
        Repaint();
        return;
    }
    if (teamPage_.entries() > 0) {
        surface_.PlayClick();
        teamPage_.ReadChosen();  // says to choose one first
        return;
    }
    if (!teamDatabasePresent_) return;
    surface_.PlayClick();
    for (int item = 1; item <= 10; ++item) {
        settings().edited[At(item)] = teamValues_[At(item)];
        settings().dialPosition[At(item)] = 0;
        settings().changed[At(item)] = true;
    }
    surface_.RefreshPanel();
    Repaint();
}

void MainWindowController::OnlineUpdate() {
    page_ = Page::OnlineUpdate;
    selectedItem_ = 0;
    surface_.ShowControl(kCheckTeamUpdateButton, true);
    surface_.ShowControl(kCheckFirmwareUpdateButton, true);
    surface_.ShowControl(kUpdateHostField, true);
    HideItemGroup();
    HideTeamGroup();
}

// ---- availability and connection -----------------------------------------------

void MainWindowController::ApplyAvailability() {
    const EscSettings& s = link_.settings;
    surface_.ApplyOptionCounts(s);
    if (page_ == Page::Setup) {
        // The offered items close up in the grid: an ESC without some leaves no
        // holes between the others.
        bool offered[kParameterCount + 1] = {};
        for (int item = 1; item <= kParameterCount; ++item) {
            offered[item] = s.optionCount[At(item)] > 0;
        }
        const ItemGrid grid = PackedItemGrid(large_, width_, offered);
        for (size_t i = 0; i < grid.items.size(); ++i) {
            surface_.PlaceControl(ItemButtonId(grid.items[i]), grid.places[i]);
        }
        for (int item = 1; item <= kParameterCount; ++item) {
            surface_.ShowControl(ItemButtonId(item), offered[item]);
        }
    }
    surface_.ShowControl(kRotationButton, Connected() && s.rotationOptionCount > 2);
    const bool drift = Connected() && s.profile == kProfileDrift;
    surface_.ShowControl(kDriftBarPicture, drift);
    surface_.ShowControl(kDriftOnPicture, drift && driftState_ == DriftSoundState::On);
    surface_.ShowControl(kDriftOffPicture, drift && driftState_ == DriftSoundState::Off);
    // New option counts move the selected item's value under its dial.
    AlignSelectedItem();
}

void MainWindowController::OnConnectionChanged() {
    // The team page is reachable whenever an ESC is shown.
    if (Connected()) surface_.ShowControl(kTeamSettingButton, true);
    if (!Connected()) {
        if (dragging_) OnRelease();
        HideUpdateGroup();
        HideItemGroup();
        HideTeamGroup();
        page_ = Page::None;
        selectedItem_ = 0;
    }
    ApplyAvailability();
    Repaint();
}

bool MainWindowController::OnKey(char key) {
    // A key for the firmware commands while an operation runs is swallowed, not kept.
    if (busy()) return firmware_ != nullptr;
    if (firmware_ == nullptr) return false;
    // Only the keys of the firmware commands may start an operation on the port.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (upper == '\0' || std::strchr("FKPU12", upper) == nullptr) {
        return OnFirmwareKey(*firmware_, key);
    }
    BusyScope scope(*this);
    return OnFirmwareKey(*firmware_, key);
}

void MainWindowController::SetProgress(ProgressMode mode, int percent) {
    progressMode_ = mode;
    progressPercent_ = percent;
}

// ---- pointer -------------------------------------------------------------------

bool MainWindowController::PressDrift(int x, int y) {
    if (link_.monitor().viewState != ViewState::Shown || link_.settings.profile != kProfileDrift) return false;
    const int cx = width_ / 2;
    if (y < height_ - 52 || y >= height_ - 12) return false;
    if (x >= cx - 162 && x < cx - 92) {
        if (driftState_ != DriftSoundState::Off) return true;
        surface_.PlayClick();
        driftState_ = DriftSoundState::On;
        if (!driftMediaCreated_) {
            driftMediaCreated_ = true;
            surface_.StartDriftSound();
        } else {
            surface_.ResumeDriftSound();
        }
        ApplyAvailability();
        Repaint();
        return true;
    }
    if (x >= cx + 100 && x < cx + 170) {
        if (driftState_ != DriftSoundState::On) return true;
        surface_.PlayClick();
        driftState_ = DriftSoundState::Off;
        // Switched off means silent: the track waits, paused, for the next switch-on.
        surface_.PauseDriftSound();
        ApplyAvailability();
        Repaint();
        return true;
    }
    return false;
}

bool MainWindowController::PressItem(int x, int y) {
    const int item = selectedItem_;
    if (!ValidItem(item)) return false;
    const Arrow arrow = ArrowAt(x, y, width_, height_);
    if (arrow != Arrow::None) {
        // Every press clicks and selects, also where the step leads back to the same
        // item (item 7, or the only one offered).
        const int next = StepItem(item, arrow == Arrow::Down, link_.settings.optionCount);
        surface_.PlayClick();
        selectedItem_ = next;
        AlignSelectedItem();
        Repaint();
        return true;
    }
    const int n = Count(item);
    const int stored = ShownDial(link_.settings, item, n);
    int position = -1;
    if (style_ == DisplayStyle::Dial && InDialPressArea(x, y, width_, height_)) {
        position = DialPositionForAngle(knobAngle_, n, item, stored);
    } else if (style_ == DisplayStyle::Bar && InBarPressArea(x, y, width_, height_)) {
        position = BarPositionAt(x, width_, n, item, true);
        // Between the press area's edge and the first band the bar keeps its place.
        if (position < 0) position = stored;
    } else {
        return false;
    }
    // The item's own mark: the record-wide flag is the motor rotation's.
    settings().changed[At(item)] = true;
    dragging_ = true;
    captured_ = true;
    surface_.CapturePointer();
    dialPosition_ = position;
    previousDialPosition_ = position;
    AfterPositionChange();
    return true;
}

void MainWindowController::AfterPositionChange() {
    const int item = selectedItem_;
    currentValue_ = DialToOption(dialPosition_, Count(item));
    StoreValue();
    surface_.PlayTick();
    // The repaint shows the custom list where the new value is the custom one and
    // takes it away where it left it.
    surface_.RefreshPanel();
    Repaint();
}

void MainWindowController::StoreValue() {
    const int item = selectedItem_;
    if (!ValidItem(item)) return;
    settings().edited[At(item)] = currentValue_;
    settings().dialPosition[At(item)] = dialPosition_;
}

namespace {

// How far the pointer travels from a background press before the window moves
// with it: a touchpad tap wobbles a pixel or two and is no move.
constexpr int kWindowMoveSlop = 4;

}  // namespace

void MainWindowController::ArmWindowMove(int x, int y) {
    windowMovePending_ = true;
    pressX_ = x;
    pressY_ = y;
}

void MainWindowController::OnPress(int x, int y) {
    windowMovePending_ = false;
    if (busy()) {
        ArmWindowMove(x, y);
        return;
    }
    bool taken = PressDrift(x, y);
    const Point c = PressCentre(width_, height_);
    knobAngle_ = static_cast<float>(DialAngle(x, y, c.x, c.y));
    if (!taken) taken = PressItem(x, y);
    // A press the dial, bar, arrows or drift switch did not take moves the window.
    if (!taken) ArmWindowMove(x, y);
}

void MainWindowController::OnDrag(int x, int y, int clientWidth, int clientHeight) {
    if (windowMovePending_) {
        // Handed over while the button is still down, the display server's move
        // ends with the button's release.
        const int dx = x - pressX_;
        const int dy = y - pressY_;
        if (dx * dx + dy * dy > kWindowMoveSlop * kWindowMoveSlop) {
            windowMovePending_ = false;
            surface_.StartWindowMove();
        }
        return;
    }
    if (!dragging_ || !ValidItem(selectedItem_)) return;
    surface_.StopTimer();
    const int item = selectedItem_;
    const int n = Count(item);
    const Point c = DragCentre(clientWidth, clientHeight);
    const double angle = DialAngle(x, y, c.x, c.y);
    knobAngle_ = static_cast<float>(angle);
    int position = dialPosition_;
    if (style_ == DisplayStyle::Dial) {
        position = DialPositionForAngle(angle, n, item, dialPosition_);
    } else if (InBarDragArea(x, y, width_, height_)) {
        const int p = BarPositionAt(x, width_, n, item, false);
        if (p >= 0) position = p;
    }
    if (position != previousDialPosition_) {
        dialPosition_ = position;
        previousDialPosition_ = position;
        AfterPositionChange();
    }
    surface_.StartTimer();
}

void MainWindowController::OnRelease() {
    windowMovePending_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (captured_) {
        captured_ = false;
        surface_.ReleasePointer();
    }
    StoreValue();
}

// ---- painting ------------------------------------------------------------------

PaintPlan MainWindowController::BuildPaintPlan() const {
    PaintPlan plan;
    plan.backgroundBitmap = backgroundBitmap();
    plan.style = style_;
    if (progressMode_ == ProgressMode::Transfer || progressMode_ == ProgressMode::Shown) {
        plan.progressShown = true;
        plan.progressPercent = progressPercent_;
        plan.progressFill = ProgressFill(progressPercent_, large_);
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", progressPercent_);
        plan.progressText = text;
        ControlRect(kProgressBar, large_, width_, height_, style_, plan.progressRect);
    }
    const ViewState view = link_.monitor().viewState;
    if (view == ViewState::Hidden) {
        plan.splashPicture = large_ ? 1107 : 1106;
        const MonitorState& m = link_.monitor();
        plan.splash = ChooseSplashNotice(connectionTrouble_, m.identifyProblem,
                                         m.attached == Attached::Card, m.cardText);
        return plan;
    }
    const EscSettings& s = link_.settings;
    if (view == ViewState::Shown) {
        plan.connected = true;
        // "ESC CONNECTED" only while the monitor holds the ESC ready: a read or
        // send refused with "Please connect the ESC" meanwhile must not contradict it.
        if (link_.monitor().escPresent && !link_.monitor().escNotReady) {
            plan.connectionPicture = 387;
            plan.connectionRect = ConnectionStatusRect(large_, width_, height_);
        }
        plan.settingsFrameRect = PaintedSettingsFrameRect(large_, width_, height_);
        plan.panelRows = true;
    }
    const int item = selectedItem_;
    if (!ValidItem(item)) return plan;
    const int n = Count(item);
    const bool p6 = s.profile == kProfileStock1;
    const bool dial = style_ == DisplayStyle::Dial;
    plan.item = item;
    plan.itemBackground = dial ? (p6 ? 606 : 418) : (p6 ? 568 : 417);
    plan.captionPicture = ItemCaptionPicture(item);
    plan.stylePicture = dial ? (p6 ? 745 : 420) : (p6 ? 744 : 419);
    plan.dialPosition = s.IsCustom(item) ? -1 : ShownDial(s, item, n);
    if (dial) {
        plan.knobPicture = KnobPicture(plan.dialPosition);
        // The dial picture's centre lies this far into its control (its artwork's
        // centre at the picture control's scale).
        Rect face;
        ControlRect(kDialPicture, large_, width_, height_, style_, face);
        plan.dialMarks = DialMarks(item, n, Point{face.x + 182, face.y + 188});
    } else {
        plan.chevrons = ChevronBar(plan.dialPosition, width_, height_);
    }
    plan.valueText = ShownValueText(item, ShownValue(s, item, n), s);
    plan.customEditorShown = s.IsCustom(item) && FindCustomEditor(item) != nullptr;
    return plan;
}

}  // namespace komba
