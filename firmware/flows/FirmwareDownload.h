#pragma once
// The ESC loader protocol: a parsed image sent record by record, each echoed and
// acknowledged; then the ESC is polled until it is back, its firmware checksum is
// compared with the file's trailer, and its identity and factory defaults are
// written.
#include <cstdint>
#include <functional>
#include <string>

#include "firmware/FirmwareImage.h"
#include "firmware/flows/FirmwareContext.h"

namespace komba {

constexpr uint8_t kLoaderAck = 17;
constexpr int kDownloadReadTimeoutMs = 15000;  // total read time-out of the download
constexpr int kIdentifyLimit = 20;             // identify attempts (19 replies read)
constexpr int kVerifyPolls = 500;

// The loader's product id in, accepted or not out (the workflow's model rule).
using LoaderAcceptance = std::function<bool(uint8_t productId)>;

enum class DownloadResult {
    Complete,        // transfer state 2; the port is closed and the verification ran
    IdentifyGaveUp,  // the loader never accepted: nothing was sent
    Failed,          // "Download Failure !" was shown
    Stopped,         // a stop request ended it between two records; c.stop says where
    Cancelled,       // the user abandoned the loader's identification: nothing was sent
};

// Runs on the open port (total read time-out 15000 ms).
DownloadResult Download(FirmwareContext& c, const FirmwareImage& image, LoaderAcceptance accept);

// Opens and closes the port itself. True when "Download Success" was shown.
bool VerifyAndFinish(FirmwareContext& c, const uint8_t expected[2]);

struct IdentityResult {
    bool productIdAccepted = false;
    bool longForm = false;  // the product id was accepted in its long form
    int productIdAttempts = 0;
    bool nameAccepted = false;
    int nameAttempts = 0;
    uint8_t nameReply[9] = {0};  // reply bytes 1..9 of the accepted name write
};

// The product id frame, long form up to six times, then the short form up to six
// times, on the open port. The lot bytes go LotID1, LotID2, or swapped.
void WriteProductId(FirmwareContext& c, uint8_t productId, bool lotsSwapped, int timeoutMs,
                    IdentityResult& result);
// The 8-character name frame, long then short form, up to six times each.
void WriteName(FirmwareContext& c, const std::string& name, int timeoutMs,
               IdentityResult& result);

}  // namespace komba
