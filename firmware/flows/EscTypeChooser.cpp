/*
 * Builds the ESC model list for a mode and family pair and keeps the chooser's pick: Open refills
 * the list and picks its first entry, and Select changes the pick only for an index inside that
 * list.
 */
#include "firmware/flows/EscTypeChooser.h"

namespace komba {

std::vector<std::string> EscTypeModels(int mode, int family) {
    if (mode == 4 && family == 13) {
        return {"Solvanta-S", "Solvanta-R", "Solvanta-P", "Solvanta-SCR"};
    }
    if (mode == 1 && family == 1) return {"Zelvaron-P"};
    if (mode == 7) {
        return {"Solvanta-S",   "Solvanta-R", "Solvanta-P", "Solvanta-P1",
                "Solvanta-SCR", "Zelvaron-P", "Zelvaron-P1"};
    }
    // For any other pair the list is empty, so Open keeps the earlier choice.
    return {};
}

const std::vector<std::string>& EscTypeChooser::Open() {
    models_ = EscTypeModels(mode_, family_);
    if (!models_.empty()) chosen_ = models_.front();
    return models_;
}

void EscTypeChooser::Select(int index) {
    // A negative or too-large index leaves the choice unchanged.
    if (index >= 0 && static_cast<size_t>(index) < models_.size()) {
        chosen_ = models_[static_cast<size_t>(index)];
    }
}

}  // namespace komba
