#include "firmware/flows/FirmwareUpdate.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "firmware/FirmwareImage.h"
#include "firmware/NameParts.h"
#include "firmware/flows/CardUpdate.h"
#include "firmware/flows/FirmwareDownload.h"
#include "firmware/flows/ProductIds.h"
#include "firmware/flows/WhereLooked.h"
#include "link/ConnectionMonitor.h"
#include "link/PortSession.h"
#include "settings/flows/SettingsFlows.h"

namespace komba {

std::string FirmwareContext::AssetFilePath(const std::string& name) const {
    const std::string own = assetFolder + name;
    if (shippedFolder.empty()) return own;
    struct stat st {};
    if (::stat(own.c_str(), &st) == 0) return own;
    const std::string shipped = shippedFolder + name;
    if (::stat(shipped.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return shipped;
    return own;
}

namespace {

constexpr int kUpdateWaitMs = 120;
constexpr int kChangeModelTimeoutMs = 50;
constexpr int kChangeModelNameTimeoutMs = 100;

const char* const kNamelessChecksums[] = {
    "9440", "943F", "9446", "949A", "9478", "9497", "9488", "9544", "9499", "9477",
    "9496", "9487", "947F", "232C", "232B", "2335", "2381", "235F", "237E", "236F",
    "2334", "2380", "235E", "237D", "236E", "1EFD", "1EFC", "1F06", "1F52", "1F4B",
    "1F4F", "1F40", "1F05", "1F51", "1F4A", "1F4E", "1F3F",
};

struct ModelIdentity {
    const char* model;
    uint8_t productId;
    const char* name;
};
// The models the model chooser offers, with the identity a model change writes.
// Every product id this tool serves appears here.
const ModelIdentity kModelIdentities[] = {
    {"Solvanta-S", kProductSolvantaS, "Solvanta"},
    {"Solvanta-R", kProductSolvantaR, "Solvanta"},
    {"Solvanta-P", kProductSolvantaP, "Solvanta"},
    {"Solvanta-P1", kProductSolvantaP, "Solvanta"},
    {"Solvanta-SCR", kProductSolvantaScr, "Solvanta"},
    {"Zelvaron-P1", kProductZelvaronP1, "Zelvaron"},
    {"Zelvaron-P", kProductZelvaronP, "Zelvaron"},
};

// The variants: the end of a model's name and the variant's product id (a
// preselection keeps its low digit), and outside internal mode the images the
// loader of that product id takes and the name a refused image gives (null: the
// id has no images of its own). "-SCR" comes before "-S" and "-P1" before "-P":
// the shorter ends are part of the longer ones.
struct Variant {
    const char* suffix;
    uint8_t productId;
    const char* imagePrefix;
    const char* mismatch;
};
const Variant kVariants[] = {
    {"-SCR", kProductSolvantaScr, nullptr, nullptr},
    {"-S", kProductSolvantaS, "s-", "S"},
    {"-R", kProductSolvantaR, "r-", "R"},
    {"-P1", kProductZelvaronP1, nullptr, nullptr},
    {"-P", kProductSolvantaP, "p-", "Pro"},
};

void SplitProductId(EscSettings& s) {
    s.productIdHigh = static_cast<uint8_t>(s.productId >> 4);
    s.productIdLow = static_cast<uint8_t>(s.productId & 0x0F);
}

// Opens the chooser's list and lets the user choose; false when it closed at once.
bool RunChooser(FirmwareContext& c) {
    std::string message;
    if (!c.chooser.Open(message)) {
        c.link.host.Message(ChooserClosedText(c.chooser, c.link, false, message), "");
        return false;
    }
    c.link.host.RunFirmwareChooser(c.chooser);
    return true;
}

// The image text of the chosen file, from the folder or from the bundle's slots.
// A file larger than an image can be is refused here, before anything is sent.
enum class TextSource { Found, TooLarge, Missing };  // TooLarge: not a usable image file
TextSource ChosenImageText(FirmwareContext& c, const std::string& chosen, std::string& text) {
    const std::string path = c.AssetFilePath(chosen);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<size_t>(st.st_size) > kImageTextLimit) return TextSource::TooLarge;
        if (ReadTextFile(path, kImageTextLimit, text)) return TextSource::Found;
    }
    // Only a bundle met in this listing may stand for the file: its slots keep an
    // earlier bundle's images, which are not this choice.
    if (c.chooser.BundleIndex() <= 0) return TextSource::Missing;
    const int k = c.chooser.ChosenIndex() - (c.chooser.BundleIndex() - 1);
    if (k < 0 || k >= kBundleSlots) return TextSource::Missing;
    text = c.chooser.Slot(k);
    // An empty slot of a listed bundle: the bundle was too large or its segment
    // did not fit a slot.
    return text.empty() ? TextSource::TooLarge : TextSource::Found;
}

// The update's hold on the port. A transfer that completed was handed to the
// verification stage, which has closed the port and restarted the monitor.
class UpdateSession {
public:
    explicit UpdateSession(FirmwareContext& c)
        : c_(c), port_(c.link, PortSession::Ending::RedrawResumeClose, kDownloadReadTimeoutMs) {}
    ~UpdateSession() {
        if (c_.transferState != kTransferComplete) return;
        c_.transferState = kTransferIdle;
        port_.Dismiss();
    }
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    bool IsOpen() const { return port_.IsOpen(); }

private:
    FirmwareContext& c_;
    PortSession port_;
};

}  // namespace

bool AcceptLoaderProductId(uint8_t p, const std::string& name, bool internalMode,
                           const std::string& checksum2, std::string& mismatch) {
    if (internalMode) {
        for (const ModelIdentity& m : kModelIdentities) {
            if (m.productId == p) return true;
        }
        return false;
    }
    for (const Variant& v : kVariants) {
        if (v.productId != p || v.imagePrefix == nullptr) continue;
        if (HasPart(name, v.imagePrefix)) return true;
        mismatch = v.mismatch;
        // The P hardware never takes the "cc4d" way.
        if (p == kProductSolvantaP) return false;
        break;
    }
    if (checksum2 == kModelChangeChecksum) return HasPart(name, "p-");
    if (checksum2 == kRaceChecksum) mismatch = "Vizov Uvor";
    return false;
}

bool IsNamelessChecksum(const std::string& code) {
    // The table is upper case and the ESC's text lower case: a case-sensitive
    // compare would never match.
    for (const char* entry : kNamelessChecksums) {
        std::string a(entry);
        if (a.size() != code.size()) continue;
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i) {
            same = std::toupper(static_cast<unsigned char>(a[i])) ==
                   std::toupper(static_cast<unsigned char>(code[i]));
        }
        if (same) return true;
    }
    return false;
}

void PrepareFirmwareChooser(FirmwareContext& c) {
    EscLink& link = c.link;
    EscSettings& s = link.settings;
    Host& host = link.host;
    c.chooser.SetSource("*.spg", c.assetFolder);
    c.chooser.SetShippedFolder(c.shippedFolder);
    c.chooser.SetInternalMode(link.internalMode, s.productId);
    c.chooser.SetChecksum(s.checksum2Text);
    c.chooser.SetPreselectedFile("");
    char trace[160];
    std::snprintf(trace, sizeof trace, "PID %x, BID %x, firmwareName %s\n", s.productId,
                  s.productIdHigh, c.preselectedFile.c_str());
    link.Trace(trace);

    if (link.internalMode && s.productIdHigh != 0 && !c.preselectedFile.empty()) {
        c.chooser.SetFamily(s.productIdHigh);
        c.chooser.SetPreselectedFile(c.preselectedFile);
        const bool zelvaronP = s.productIdHigh * 16 + s.productIdLow == kProductZelvaronP;
        c.chooser.SetModel(zelvaronP ? "Zelvaron-P" : "");
        c.chooser.SetSecondModel(zelvaronP ? "Zelvaron-P" : "");
    } else if (s.versionMarker == 35) {
        // A blank ESC: the user says which model it is.
        c.escType.Set(1, 1);
        c.escType.Open();
        host.RunEscTypeChooser(c.escType);
        c.chooser.SetFamily(1);
        c.chooser.SetModel("");
        c.chooser.SetSecondModel(c.escType.ChosenModel());
    } else if (s.checksum2Text == kModelChangeChecksum && link.internalMode) {
        SplitProductId(s);
        c.chooser.SetFamily(s.productIdHigh);
        c.chooser.SetModel(c.escType.ChosenModel());
    } else {
        SplitProductId(s);
        c.chooser.SetFamily(s.productIdHigh);
        c.chooser.SetModel(s.versionText);
    }
}

void UpdateFirmware(FirmwareContext& c) {
    EscLink& link = c.link;
    EscSettings& s = link.settings;
    Host& host = link.host;
    if (link.monitor().attached == Attached::Card) {
        UpdateCard(c);
        return;
    }
    if (link.monitor().attached != Attached::Esc) return;
    link.TakeBackDeclinedConnection();
    UpdateSession session(c);
    if (!session.IsOpen()) {
        // Nothing can be flashed without the port; the user is told why.
        host.Message(DescribePortError(link.channel.LastError()), "Fail");
        return;
    }
    // One damaged poll does not refuse the update: the ESC is asked once more.
    if (!ConfirmReady(link)) {
        host.Message("Please connect the ESC", "");
        return;
    }

    PrepareFirmwareChooser(c);
    if (!RunChooser(c)) {
        return;
    }
    const std::string chosen = c.chooser.ChosenFile();
    if (chosen.empty()) {
        return;
    }

    // The file is checked before the user is asked to confirm: a question about
    // a file that cannot be sent only to refuse it afterwards misleads.
    std::string text;
    const TextSource source = ChosenImageText(c, chosen, text);
    if (source == TextSource::TooLarge) {
        host.Message("Firmware File Problem", "Fail");
        host.Message(chosen + " is larger than a firmware image can be: it is not sent.", "Fail");
        return;
    }
    if (source == TextSource::Missing) {
        host.Message("Cannot read " + chosen + ": nothing was sent.", "Fail");
        return;
    }
    FirmwareImage image;
    const ImageParseResult parsed = ParseImageText(text, image);
    if (parsed.status != ImageStatus::Ok) {
        link.Trace("\nimage refused: " + parsed.reason);
        if (parsed.status == ImageStatus::FileProblem) host.Message("Firmware File Problem", "Fail");
        host.Message(chosen + " is not a valid firmware image (" + parsed.reason +
                         "): nothing was sent.",
                     "Fail");
        return;
    }
    // The question stays; the box also says what a Yes does to the ESC.
    std::string detail = "\"" + chosen +
                         "\" will be written to the ESC. Its settings then return to the factory "
                         "defaults";
    detail += s.HasUnsentChanges() ? ": the changed values not sent to the ESC are lost." : ".";
    const bool yes = host.AskBeforeLoss("Confirm Update?", detail, "");
    link.AnswerConnection(yes);
    if (!yes) {
        return;
    }
    // The new firmware starts from the factory defaults: the settings the ESC
    // holds are kept first. A blank ESC (in its loader) and one never opened for
    // programming hold none that could be read.
    const bool holdsSettings = link.monitor().identified > 0 && s.versionMarker != 35 &&
                               s.profile != kProfileNotProgrammable;
    if (std::string problem; holdsSettings && !KeepBeforeWrite(link, WriteReason::Flash, problem)) {
        return;
    }
    link.clock.SleepMs(link.clock.Scale(kUpdateWaitMs));
    std::string mismatch;
    const DownloadResult result = Download(c, image, [&](uint8_t p) {
        return AcceptLoaderProductId(p, chosen, link.internalMode, s.checksum2Text, mismatch);
    });
    // Whatever the outcome, no transfer runs any more.
    host.TransferEnded();
    if (result == DownloadResult::Cancelled) {
        host.Message("Update cancelled: nothing was written to the ESC. If it does not come "
                     "back by itself, reconnect it.",
                     "");
    } else if (result == DownloadResult::IdentifyGaveUp && link.channel.Vanished()) {
        // Not a model the loader refused: the port is gone.
        host.Message(DescribePortError(link.channel.LastError()), "Fail");
        host.Message("The port went away before the loader took any record: nothing was "
                     "written, but the ESC may wait in its loader. Reconnect it and run the "
                     "flash again.",
                     "Fail");
    } else if (result == DownloadResult::IdentifyGaveUp) {
        if (mismatch.empty()) host.Message("Update Fail", "Fail");
        char text2[160];
        if (mismatch == "Vizov Uvor") {
            std::snprintf(text2, sizeof text2, "Update firmware is not allow at %s Race ESC",
                          mismatch.c_str());
        } else {
            std::snprintf(text2, sizeof text2, "%s only can update %s firmware", "KOMBA-4",
                          "KOMBA-4");
        }
        host.Message(text2, "");
    }
}

void PreselectFirmware(FirmwareContext& c, int family) {
    EscLink& link = c.link;
    EscSettings& s = link.settings;
    s.productIdHigh = static_cast<uint8_t>(family);
    c.escType.Set(s.productIdHigh == 13 ? 4 : 1, s.productIdHigh);
    c.escType.Open();
    link.host.RunEscTypeChooser(c.escType);
    const std::string model = c.escType.ChosenModel();
    for (const Variant& v : kVariants) {
        if (!HasPart(model, v.suffix)) continue;
        s.productIdLow = static_cast<uint8_t>(v.productId & 0x0F);
        break;
    }
    c.chooser.SetSource("*.spg", c.assetFolder);
    c.chooser.SetShippedFolder(c.shippedFolder);
    c.chooser.SetInternalMode(link.internalMode, s.productId);
    c.chooser.SetFamily(s.productIdHigh);
    c.chooser.SetModel(model);
    c.chooser.SetSecondModel(model);
    c.chooser.SetPreselectedFile("");
    if (!RunChooser(c)) return;
    c.preselectedFile = c.chooser.ChosenFile();
    if (!c.preselectedFile.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "Firmware Save for  %s", model.c_str());
        link.host.Message(text, "");
    }
}

void ChangeModel(FirmwareContext& c) {
    EscLink& link = c.link;
    EscSettings& s = link.settings;
    link.StopMonitor();
    c.escType.Set(7, s.productIdHigh);
    c.escType.Open();
    link.host.RunEscTypeChooser(c.escType);
    const ModelIdentity* identity = nullptr;
    for (const ModelIdentity& m : kModelIdentities) {
        if (c.escType.ChosenModel() == m.model) {
            identity = &m;
            break;
        }
    }
    if (identity != nullptr) {
        link.channel.OpenFlow(link.port);
        const uint8_t old = s.productId;
        IdentityResult r;
        WriteProductId(c, identity->productId, true, kChangeModelTimeoutMs, r);
        if (r.productIdAccepted) {
            if (r.longForm) {
                SplitProductId(s);
                c.chooser.SetInternalMode(link.internalMode, s.productId);
                c.chooser.SetFamily(s.productIdHigh);
            }
            char text[128];
            std::snprintf(text, sizeof text, "change from %x to %x\n after looping %d times", old,
                          identity->productId, r.productIdAttempts);
            link.host.Message(text, "");
        }
        if (!IsNamelessChecksum(s.checksum1Text)) {
            link.clock.SleepMs(link.clock.Scale(1000));
            WriteName(c, identity->name, kChangeModelNameTimeoutMs, r);
            if (r.nameAccepted) {
                const uint8_t* n = r.nameReply;
                char text[160];
                std::snprintf(text, sizeof text,
                              "change to '%x'%x'%x'%x'%x'%x'%x'%x'\n after looping %d times", n[0],
                              n[1], n[2], n[3], n[4], n[5], n[6], n[7], r.nameAttempts);
                link.host.Message(text, "");
            }
        }
        link.channel.Close();
    }
    UpdateFirmware(c);
    if (!link.monitor().timerRunning) link.StartMonitor();
}

bool OnFirmwareKey(FirmwareContext& c, char key) {
    EscLink& link = c.link;
    const EscSettings& s = link.settings;
    const bool internal = link.internalMode;
    switch (std::toupper(static_cast<unsigned char>(key))) {
        case 'F': {
            link.StopMonitor();
            char text[96];
            std::snprintf(text, sizeof text, "check sum %s %s", s.checksum1Text.c_str(),
                          s.checksum2Text.c_str());
            link.host.Message(text, "");
            link.StartMonitor();
            return false;
        }
        case 'K':
            if (!internal || s.checksum2Text != kModelChangeChecksum) return false;
            ChangeModel(c);
            return true;
        case 'P': {
            if (!internal) return false;
            link.StopMonitor();
            char text[96];
            std::snprintf(text, sizeof text, "PID: %x\nLotID1: %x\nLotID2: %x ", s.productId,
                          s.lotId1, s.lotId2);
            link.host.Message(text, "");
            link.StartMonitor();
            return false;
        }
        case 'U':
            if (!internal) return false;
            UpdateFirmware(c);
            return true;
        case '1':
        case '2':
            if (!internal) return false;
            PreselectFirmware(c, key == '1' ? 13 : 1);
            return true;
        default:
            return false;
    }
}

}  // namespace komba
