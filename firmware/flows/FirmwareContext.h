#pragma once
// What the firmware commands share with the main window: the ESC link, the two
// choosers (created once and reused), the asset folder and the workflow's own
// state.
#include <cstddef>
#include <string>

#include "firmware/FirmwareChooser.h"
#include "firmware/flows/EscTypeChooser.h"
#include "link/EscLink.h"

namespace komba {

// The transfer state of a download.
enum TransferState { kTransferIdle = 0, kTransferLastLong = 1, kTransferComplete = 2 };

// Where a stop request (Ctrl-C, a terminate signal) ended an update, so that
// the front end can say what state the ESC or the card is left in.
enum class UpdateStop {
    None,                // no stop cut the update short
    BeforeSending,       // nothing was sent: the ESC is as it was
    InLoader,            // the loader was entered and the image is incomplete
    Verifying,           // the image was sent; its check and the reset to defaults were not done
    CardNothingWritten,  // the card's download was stopped before its first data byte
    CardPartial,         // stopped at a page store: the card holds the pages before it
};

// What a card download stopped at a page store left on the card.
struct CardStopState {
    size_t storedBytes = 0;  // the file's data bytes the card stored, from the first
    int storedPages = 0;
    size_t fileBytes = 0;  // the data bytes of the whole file
};

struct FirmwareContext {
    FirmwareContext(EscLink& l, FirmwareChooser& c, EscTypeChooser& e, std::string assets)
        : link(l), chooser(c), escType(e), assetFolder(std::move(assets)) {}

    EscLink& link;
    FirmwareChooser& chooser;
    EscTypeChooser& escType;
    std::string assetFolder;  // ends with the path separator
    // An installed program's read-only shipped asset folder, looked in for a
    // file the asset folder does not have; empty: none.
    std::string shippedFolder;

    // Where a chosen file is: in the asset folder, else in the shipped folder,
    // else (missing) the asset folder's name for it.
    std::string AssetFilePath(const std::string& name) const;

    std::string preselectedFile;
    int transferState = kTransferIdle;
    int progress = 0;
    // "Update Fail" boxes of one transfer: the first is shown, the rest counted.
    int failBoxes = 0;
    UpdateStop stop = UpdateStop::None;
    CardStopState cardStop;  // when stop is CardPartial
};

}  // namespace komba
