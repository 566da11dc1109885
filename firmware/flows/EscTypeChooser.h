#pragma once
// The ESC model chooser's logic ("Select Esc Type"): the models offered for a
// mode and family, and the chosen one. The dialog only shows the list.
#include <string>
#include <vector>

namespace komba {

std::vector<std::string> EscTypeModels(int mode, int family);

class EscTypeChooser {
public:
    void Set(int mode, int family) {
        mode_ = mode;
        family_ = family;
    }
    // Opening: the list by mode and family, its first entry chosen.
    const std::vector<std::string>& Open();
    void Select(int index);
    const std::vector<std::string>& Models() const { return models_; }
    // Kept over Cancel and between uses.
    const std::string& ChosenModel() const { return chosen_; }
    int Mode() const { return mode_; }
    int Family() const { return family_; }

private:
    int mode_ = 0;
    int family_ = 0;
    std::vector<std::string> models_;
    std::string chosen_;
};

}  // namespace komba
