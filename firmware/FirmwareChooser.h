#pragma once
// The firmware chooser's logic: which files of the asset folder fit the ESC (or
// the model chosen for it), the names they are offered under, the bundle's
// slots, and the choice. The dialog (the window's CFirmwareListDlg, or the
// command line) only shows the list and reports the selection.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "firmware/FirmwareImage.h"

namespace komba {

// The folder's entries that match a pattern ("*.spg"), in the order the file
// system returns them; and a whole file's text (false if it cannot be read, or
// is longer than `limit` characters).
using FolderLister =
    std::function<std::vector<std::string>(const std::string& folder, const std::string& pattern)>;
using FileReader =
    std::function<bool(const std::string& path, size_t limit, std::string& text)>;

std::vector<std::string> ListFolder(const std::string& folder, const std::string& pattern);
bool ReadTextFile(const std::string& path, size_t limit, std::string& text);

class FirmwareChooser {
public:
    explicit FirmwareChooser(FolderLister lister = ListFolder, FileReader reader = ReadTextFile);

    // Inputs, set before each use. The folder ends with the path separator.
    void SetSource(const std::string& pattern, const std::string& folder);
    // A read-only folder listed after the source folder (an installed program's
    // shipped files); a name found in both is the source folder's. Empty: none.
    // Kept across SetSource. Ends with the path separator.
    void SetShippedFolder(const std::string& folder) { shipped_ = folder; }
    const std::string& ShippedFolder() const { return shipped_; }
    void SetModel(const std::string& model);
    void SetSecondModel(const std::string& model);
    void SetCardKind(const std::string& kind);
    void SetPreselectedFile(const std::string& file);
    void SetFamily(int family);
    void SetInternalMode(bool internalMode, uint8_t productId);
    void SetChecksum(const std::string& checksum);

    // Opening the dialog: scans and lists. False when the dialog closes at once as
    // cancelled; `message` is then "No File Read" or "No Related File".
    bool Open(std::string& message);
    // The list as it is shown, the file each entry stands for, the entry selected
    // when the dialog opens.
    const std::vector<std::string>& DisplayNames() const { return displayNames_; }
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    int InitialIndex() const { return initialIndex_; }
    // Selection change of the list.
    void Select(int index);
    // OK: false (the dialog stays open) with "Please select a firmware to Update"
    // when nothing is chosen.
    bool Ok(std::string& message);
    void Cancel();

    // The chosen file; a name holding "data" (the bundle) reads "(drift)V28.spg".
    std::string ChosenFile() const;
    int ChosenIndex() const { return chosenIndex_; }
    int BundleIndex() const { return bundleIndex_; }
    // Image slot k (0..6) loaded from the bundle.
    const std::string& Slot(int k) const;

    // Trace lines ("\ncheck card name %s %s\n") of the last Open.
    const std::vector<std::string>& Traces() const { return traces_; }

    const std::string& Folder() const { return folder_; }
    const std::string& Model() const { return model_; }
    const std::string& SecondModel() const { return secondModel_; }
    const std::string& CardKind() const { return cardKind_; }
    int Family() const { return family_; }

private:
    bool CloseAtOnce(const char* text, std::string& message);
    void LoadBundle(const std::string& name);

    FolderLister lister_;
    FileReader reader_;
    std::string pattern_, folder_, shipped_, model_, secondModel_, cardKind_, preselected_, checksum_;
    bool internalMode_ = false;
    uint8_t productId_ = 0;
    int family_ = 0;
    std::vector<std::string> displayNames_, fileNames_, traces_;
    int initialIndex_ = 0;
    int chosenIndex_ = -1;
    int bundleIndex_ = 0;
    std::string chosenFile_;
    std::array<std::string, kBundleSlots> slots_;
};

// Display names (also used by the command line's listing). The family letter is
// the name's first character, or '\0' when the list does not go by it.
// ImageDisplayName names the file as the Solvanta line (family 13) lists it.
std::string ImageDisplayName(const std::string& fileName, char familyLetter);
std::string CardDisplayName(const std::string& fileName, const std::string& cardKind);

// Profile prefix and version, without a family suffix.
std::string ImageBaseName(const std::string& fileName);
// The name under which a list for `family` (13, 1 or another value) offers the
// file; false when that family's rules leave the file out.
bool ListedImageName(const std::string& fileName, char familyLetter, int family,
                     bool internalMode, std::string& name);

}  // namespace komba
