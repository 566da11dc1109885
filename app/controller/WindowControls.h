#pragma once
// The main window's numbered controls. Only the window and its controller know
// them: the flows speak to their front end in intents (link/Host.h) and the
// window decides which controls an intent shows or hides. What each control is, where
// it sits and which pictures it wears is in WindowControlTable.h.
namespace komba {

enum ControlId {
    kCloseButton = 1000,
    kHomeButton = 1003,
    kSetupButton = 1004,
    kSendButton = 1005,
    kReadButton = 1006,
    kDefaultButton = 1007,
    kRotationButton = 1008,
    kFirmwareButton = 1009,
    kOnlineUpdateButton = 1023,
    kProgressBar = 1030,
};

// The menu buttons an ESC's settings view brings, in the order they are shown.
constexpr int kEscMenuButtons[] = {kHomeButton,    kSetupButton,    kSendButton,    kReadButton,
                                   kDefaultButton, kRotationButton, kFirmwareButton};

enum MainControlId {
    kLayoutButton = 1001,
    kTeamSettingButton = 1010,
    kDisplayStyleButton = 1011,
    // The buttons of the fourteen setting items, named after their item.
    kRunningModeButton = 1012,
    kVoltageCutoffButton = 1013,
    kBoostTimingButton = 1014,
    kThrottlePunchButton = 1015,
    kBrakeStrengthButton = 1016,
    kDragBrakeButton = 1017,
    kReverseThrottleButton = 1018,
    kNeutralRangeButton = 1019,
    kOverheatProtectionButton = 1020,
    kTurboSlopeButton = 1021,
    kReadTeamSetupButton = 1022,
    kCheckTeamUpdateButton = 1024,
    kCheckFirmwareUpdateButton = 1025,
    kTeamDriver0 = 1028,
    kTeamDriver1 = 1029,
    kTeamDriver2 = 1032,
    kTeamDriver3 = 1031,
    kTeamList = 1036,
    kItemBackgroundPicture = 1037,
    kItemDialFramePicture = 1038,
    kItemCaptionPicture = 1039,
    kDialPicture = 1040,
    kStylePicture = 1041,
    kHomePicture = 1042,  // the picture area of the home page
    kDriftOnPicture = 1047,
    kTeamPanelFramePicture = 1054,  // marks where the team-settings panel sits
    kTurboTimingButton = 1055,
    kBoostStartRpmButton = 1056,
    kTurboDelayButton = 1057,
    kInitialBrakeButton = 1058,
    kDriftBarPicture = 1087,
    kDriftOffPicture = 1088,
    kSettingsFramePicture = 1089,  // the right edge under the settings panel
    kCustomList = 1090,
    kCustomButton = 1104,
    // The team page's own text buttons: the user's own setups as a fifth source
    // beside the four drivers, saving what the panel shows, comparing an entry
    // with it, and the update server's field on the online update page.
    kMySetupsButton = 1201,
    kSaveSetupButton = 1202,
    kCompareSetupButton = 1203,
    kUpdateHostField = 1204,
    // The user's own setups: the switch between the named ones and the snapshots
    // kept before writes, and what can be done with the chosen one.
    kKeptSetupsButton = 1205,
    kRenameSetupButton = 1206,
    kDeleteSetupButton = 1207,
    kImportSetupButton = 1208,
    kExportSetupButton = 1209,
};

}  // namespace komba
