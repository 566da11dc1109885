#include "firmware/FirmwareChooser.h"

#include <algorithm>

#include <utility>

#include "firmware/NameParts.h"

namespace komba {

namespace {

// Which files a listing accepts, by the model it is for.
enum class Rule { Nothing, SolvantaS, SolvantaR, ProModels, Cards, BlankEsc, Everything };

bool StartsWith(const std::string& name, char letter) {
    return !name.empty() && name[0] == letter;
}

// The blank ESC is given the family letter of the model chosen for it.
char BlankEscLetter(const std::string& secondModel) {
    if (secondModel == "Solvanta-R") return 'r';
    if (secondModel == "Solvanta-S") return 's';
    if (secondModel == "Solvanta-P" || secondModel == "Zelvaron-P") return 'p';
    return '\0';
}

bool IsImageRule(Rule rule) {
    return rule == Rule::SolvantaS || rule == Rule::SolvantaR || rule == Rule::ProModels;
}

}  // namespace

FirmwareChooser::FirmwareChooser(FolderLister lister, FileReader reader)
    : lister_(std::move(lister)), reader_(std::move(reader)) {}

void FirmwareChooser::SetSource(const std::string& pattern, const std::string& folder) {
    chosenFile_.clear();
    pattern_ = pattern;
    folder_ = folder;
}

void FirmwareChooser::SetModel(const std::string& model) { model_ = model; }
void FirmwareChooser::SetSecondModel(const std::string& model) { secondModel_ = model; }
void FirmwareChooser::SetCardKind(const std::string& kind) { cardKind_ = kind; }
void FirmwareChooser::SetPreselectedFile(const std::string& file) { preselected_ = file; }
void FirmwareChooser::SetFamily(int family) { family_ = family; }
void FirmwareChooser::SetChecksum(const std::string& checksum) { checksum_ = checksum; }

void FirmwareChooser::SetInternalMode(bool internalMode, uint8_t productId) {
    internalMode_ = internalMode;
    productId_ = productId;
}

namespace {

Rule ChooseRule(const std::string& model, bool internalMode, uint8_t productId) {
    const int variant = productId & 0x0F;
    // A blank ESC is listed with an empty model; were it tested after the
    // program-card rule, it would never be offered a file.
    if (model.empty()) return Rule::Everything;
    // A card attached after an ESC must not fall under the ESC's variant.
    if (model == "pgd") return Rule::Cards;
    if (HasPart(model, "Solvanta-S") || (internalMode && variant == 7)) return Rule::SolvantaS;
    if (HasPart(model, "Solvanta-R") || (internalMode && variant == 8)) return Rule::SolvantaR;
    if (HasPart(model, "Solvanta-P") || HasPart(model, "Zelvaron-P") || (internalMode && variant == 10)) {
        return Rule::ProModels;
    }
    if (HasPart(model, "Solvanta-0")) return Rule::BlankEsc;
    return Rule::Nothing;
}

// Whether the rule accepts the file, and the family letter it is named with.
bool Accepts(Rule rule, const std::string& name, const std::string& secondModel,
             const std::string& cardKind, bool internalMode, char& letter) {
    letter = '\0';
    switch (rule) {
    case Rule::SolvantaS: letter = 's'; break;
    case Rule::SolvantaR: letter = 'r'; break;
    case Rule::ProModels: letter = 'p'; break;
    case Rule::BlankEsc: letter = BlankEscLetter(secondModel); break;
    // A card file for the other kind of card must not be offered.
    case Rule::Cards:
        return !cardKind.empty() && HasPart(name, cardKind.c_str()) && HasPart(name, "KOMBA");
    case Rule::Everything: return internalMode || !HasPart(name, "scr");
    case Rule::Nothing: return false;
    }
    return letter != '\0' && StartsWith(name, letter);
}

}  // namespace

bool FirmwareChooser::Open(std::string& message) {
    message.clear();
    initialIndex_ = 0;
    chosenFile_.clear();
    chosenIndex_ = -1;
    bundleIndex_ = 0;
    displayNames_.clear();
    fileNames_.clear();
    traces_.clear();

    std::vector<std::string> files;
    if (lister_) files = lister_(folder_, pattern_);
    if (lister_ && !shipped_.empty() && shipped_ != folder_) {
        for (std::string& name : lister_(shipped_, pattern_)) {
            if (std::find(files.begin(), files.end(), name) == files.end()) {
                files.push_back(std::move(name));
            }
        }
    }
    if (files.empty()) return CloseAtOnce("No File Read", message);

    const Rule rule = ChooseRule(model_, internalMode_, productId_);
    for (const std::string& name : files) {
        char letter = '\0';
        if (!Accepts(rule, name, secondModel_, cardKind_, internalMode_, letter)) continue;
        if ((IsImageRule(rule) || rule == Rule::BlankEsc) && HasPart(name, "data")) {
            // Counted in listed entries, so that the slot fallback (chosen index
            // minus bundle index plus one) finds the slot the user chose even
            // when an earlier accepted file was left out of the list.
            bundleIndex_ = static_cast<int>(displayNames_.size()) + 1;
            LoadBundle(name);
            for (const char* slotName : kBundleSlotNames) {
                displayNames_.push_back(slotName);
                fileNames_.push_back(slotName);
            }
            continue;
        }
        // Race images are offered only in internal mode or for a blank ESC.
        if (!internalMode_ && HasPart(name, "scr") && (IsImageRule(rule) || rule == Rule::Everything)) {
            continue;
        }
        std::string display;
        if (rule == Rule::Cards) {
            display = CardDisplayName(name, cardKind_);
            traces_.push_back("\ncheck card name " + display + " " + name + "\n");
        } else if (!ListedImageName(name, letter, family_, internalMode_, display)) {
            continue;
        }
        displayNames_.push_back(display);
        fileNames_.push_back(name);
        if (name == preselected_) initialIndex_ = static_cast<int>(displayNames_.size()) - 1;
    }
    if (displayNames_.empty()) return CloseAtOnce("No Related File", message);
    Select(initialIndex_);
    return true;
}

bool FirmwareChooser::CloseAtOnce(const char* text, std::string& message) {
    message = text;
    cardKind_.clear();
    Cancel();
    return false;
}

void FirmwareChooser::LoadBundle(const std::string& name) {
    // Every slot is replaced, so no image of an earlier bundle survives in it.
    for (std::string& slot : slots_) slot.clear();
    std::string text;
    const bool read = reader_ && (reader_(folder_ + name, kBundleTextLimit, text) ||
                                  (!shipped_.empty() &&
                                   reader_(shipped_ + name, kBundleTextLimit, text)));
    if (!read) {
        traces_.push_back("\nbundle " + name + " not read\n");
        return;
    }
    auto parts = SplitBundle(text);
    for (int k = 0; k < kBundleSlots; ++k) {
        if (parts[k]) slots_[k] = std::move(*parts[k]);
    }
}

void FirmwareChooser::Select(int index) {
    if (index < 0 || index >= static_cast<int>(fileNames_.size())) {
        chosenIndex_ = -1;
        chosenFile_.clear();
        return;
    }
    chosenIndex_ = index;
    chosenFile_ = fileNames_[index];
}

bool FirmwareChooser::Ok(std::string& message) {
    message.clear();
    if (chosenFile_.empty()) {
        message = "Please select a firmware to Update";
        return false;
    }
    displayNames_.clear();
    fileNames_.clear();
    return true;
}

void FirmwareChooser::Cancel() {
    chosenFile_.clear();
    chosenIndex_ = -1;
    displayNames_.clear();
    fileNames_.clear();
}

std::string FirmwareChooser::ChosenFile() const {
    return HasPart(chosenFile_, "data") ? std::string(kBundleSlotNames[0]) : chosenFile_;
}

const std::string& FirmwareChooser::Slot(int k) const {
    static const std::string kNoSlot;
    return k >= 0 && k < kBundleSlots ? slots_[k] : kNoSlot;
}

}  // namespace komba
