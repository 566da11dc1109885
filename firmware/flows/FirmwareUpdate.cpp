#include "firmware/flows/FirmwareUpdate.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "firmware/FirmwareImage.h"
#include "firmware/flows/CardUpdate.h"
#include "firmware/flows/FirmwareDownload.h"

namespace komba {

namespace {

constexpr int kUpdateWaitMs = 120;
constexpr int kChangeModelTimeoutMs = 50;
constexpr int kChangeModelNameTimeoutMs = 100;

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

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
const ModelIdentity kModelIdentities[] = {
    {"Solvanta-S", 0xD7, "Solvanta"},  {"Solvanta-R", 0xD8, "Solvanta"},
    {"Solvanta-P", 0xDA, "Solvanta"},  {"Solvanta-P1", 0xDA, "Solvanta"},
    {"Solvanta-SCR", 0xD9, "Solvanta"}, {"Zelvaron-P1", 0x1B, "Zelvaron"},
    {"Zelvaron-P", 0x1A, "Zelvaron"},
};

void SplitProductId(EscSettings& s) {
    s.productIdHigh = static_cast<uint8_t>(s.productId >> 4);
    s.productIdLow = static_cast<uint8_t>(s.productId & 0x0F);
}

// Opens the chooser's list and lets the user choose; false when it closed at once.
bool RunChooser(FirmwareContext& c) {
    std::string message;
    if (!c.chooser.Open(message)) {
        c.link.host.Message(message, "");
        return false;
    }
    c.link.host.RunFirmwareChooser(c.chooser);
    return true;
}

// The image text of the chosen file, from the folder or from the bundle's slots.
// A file larger than an image can be is refused here, before anything is sent.
enum class TextSource { Found, TooLarge, Missing };  // TooLarge: not a usable image file
TextSource ChosenImageText(FirmwareContext& c, const std::string& chosen, std::string& text) {
    const std::string path = c.assetFolder + chosen;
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

void EndUpdate(FirmwareContext& c) {
    EscLink& link = c.link;
    if (c.transferState == kTransferComplete) {
        c.transferState = kTransferIdle;
        return;
    }
    link.host.Redraw();
    if (!link.monitor.timerRunning) link.StartMonitor();
    link.channel.Close();
}

}  // namespace

bool AcceptLoaderProductId(uint8_t p, const std::string& name, bool internalMode,
                           const std::string& checksum2, std::string& mismatch) {
    if (internalMode) {
        return p == 0xD9 || p == 0xD7 || p == 0xD8 || p == 0xDA || p == 0x1B || p == 0x1A;
    }
    if (p == 0xD7) {
        if (Has(name, "s-")) return true;
        mismatch = "S";
    }
    if (p == 0xD8) {
        if (Has(name, "r-")) return true;
        mismatch = "R";
    }
    if (p == 0xDA) {
        if (Has(name, "p-")) return true;
        mismatch = "Pro";
        return false;
    }
    if (checksum2 == "cc4d") return Has(name, "p-");
    if (checksum2 == "ccc1") mismatch = "Vizov Uvor";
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
        const bool zelvaronP = s.productIdHigh * 16 + s.productIdLow == 26;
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
    } else if (s.checksum2Text == "cc4d" && link.internalMode) {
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
    if (link.escMode == kModeCard) {
        UpdateCard(c);
        return;
    }
    if (link.escMode != kModeEsc) return;
    if (link.monitor.connectAnswer == ConnectDeclined) {
        host.ShowControl(kReadButton, false);
        link.monitor.connectAnswer = ConnectNotAsked;
    }
    link.StopMonitor();
    link.channel.OpenUnchecked(link.port, kDownloadReadTimeoutMs);
    if (link.monitor.escNotReady) {
        host.Message("Please connect the ESC", "");
        EndUpdate(c);
        return;
    }
    if (!link.channel.IsOpen()) {
        // Nothing can be flashed without the port; the user is told why.
        host.Message(DescribePortError(link.channel.LastError()), "Fail");
        EndUpdate(c);
        return;
    }

    PrepareFirmwareChooser(c);
    if (!RunChooser(c)) {
        EndUpdate(c);
        return;
    }
    const std::string chosen = c.chooser.ChosenFile();
    if (chosen.empty()) {
        EndUpdate(c);
        return;
    }

    // The file is checked before the user is asked to confirm: a question about
    // a file that cannot be sent only to refuse it afterwards misleads.
    std::string text;
    const TextSource source = ChosenImageText(c, chosen, text);
    if (source == TextSource::TooLarge) {
        host.Message("Firmware File Problem", "Fail");
        host.Message(chosen + " is larger than a firmware image can be: it is not sent.", "Fail");
        EndUpdate(c);
        return;
    }
    if (source == TextSource::Missing) {
        host.Message("Cannot read " + chosen + ": nothing was sent.", "Fail");
        EndUpdate(c);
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
        EndUpdate(c);
        return;
    }
    const bool yes = host.AskYesNo("Confirm Update?", "");
    link.monitor.connectAnswer = yes ? ConnectYes : ConnectNo;
    if (!yes) {
        EndUpdate(c);
        return;
    }
    link.clock.SleepMs(link.clock.Scale(kUpdateWaitMs));
    std::string mismatch;
    const DownloadResult result = Download(c, image, [&](uint8_t p) {
        return AcceptLoaderProductId(p, chosen, link.internalMode, s.checksum2Text, mismatch);
    });
    if (result == DownloadResult::IdentifyGaveUp && link.channel.Vanished()) {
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
    EndUpdate(c);
}

void PreselectFirmware(FirmwareContext& c, int family) {
    EscLink& link = c.link;
    EscSettings& s = link.settings;
    s.productIdHigh = static_cast<uint8_t>(family);
    c.escType.Set(s.productIdHigh == 13 ? 4 : 1, s.productIdHigh);
    c.escType.Open();
    link.host.RunEscTypeChooser(c.escType);
    const std::string model = c.escType.ChosenModel();
    if (Has(model, "-SCR")) {
        s.productIdLow = 9;
    } else if (Has(model, "-S")) {
        s.productIdLow = 7;
    } else if (Has(model, "-R")) {
        s.productIdLow = 8;
    } else if (Has(model, "-P1")) {
        s.productIdLow = 11;
    } else if (Has(model, "-P")) {
        s.productIdLow = 10;
    }
    c.chooser.SetSource("*.spg", c.assetFolder);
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
    if (!link.monitor.timerRunning) link.StartMonitor();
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
            if (!internal || s.checksum2Text != "cc4d") return false;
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
