#pragma once
// What the firmware commands share with the main window: the ESC link, the two
// choosers (created once and reused), the asset folder and the workflow's own
// state.
#include <string>

#include "firmware/FirmwareChooser.h"
#include "firmware/flows/EscTypeChooser.h"
#include "link/EscLink.h"

namespace komba {

// The transfer state of a download.
enum TransferState { kTransferIdle = 0, kTransferLastLong = 1, kTransferComplete = 2 };

struct FirmwareContext {
    FirmwareContext(EscLink& l, FirmwareChooser& c, EscTypeChooser& e, std::string assets)
        : link(l), chooser(c), escType(e), assetFolder(std::move(assets)) {}

    EscLink& link;
    FirmwareChooser& chooser;
    EscTypeChooser& escType;
    std::string assetFolder;  // ends with the path separator

    std::string preselectedFile;
    int transferState = kTransferIdle;
    int progress = 0;
    // "Update Fail" boxes of one transfer: the first is shown, the rest counted.
    int failBoxes = 0;
};

}  // namespace komba
