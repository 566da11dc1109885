#pragma once
// The main window's numbered controls. Only the window and its controller know
// them: the flows speak to their front end in intents (link/Host.h) and the
// window decides which controls an intent shows or hides.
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
    kPicture1042 = 1042,
    kDriftOnPicture = 1047,
    kPicture1054 = 1054,
    kDriftBarPicture = 1087,
    kDriftOffPicture = 1088,
    kPicture1089 = 1089,
    kCustomList = 1090,
    kCustomButton = 1104,
};

}  // namespace komba
