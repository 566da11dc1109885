/*
 * Drives the model-choice dialog without a human, through the dialog driver. A chooser set to a
 * mode and a family supplies the models; the dialog lists them with the first one current. Inside
 * the dialog's loop the test picks an entry and closes by OK or Escape, then checks the dialog's
 * result and the model the chooser reports. A last test runs one dialog twice on different lists
 * to show that no selection carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/esctypedlg.h"
#include "firmware/flows/EscTypeChooser.h"
#include "tests/dialogs/DialogDriver.h"

namespace komba {
namespace {

using Models = std::vector<std::string>;

// The two ways a case closes the dialog: the OK button, or Escape sent to the list.
enum class CloseBy { Ok, Escape };

// mode and family go to chooser.Set unchanged; offered is the list the dialog must show, in order;
// result and chosen are what Run returns and what the chooser holds afterwards.
struct EscTypeCase {
    const char* name;
    int mode;
    int family;
    Models offered;
    std::string select;  // entry the user picks; empty: keeps the first
    CloseBy closeBy;
    int result;
    std::string chosen;
};

void PrintTo(const EscTypeCase& c, std::ostream* os) { *os << c.name; }

const Models kSolvanta = {"Solvanta-S", "Solvanta-R", "Solvanta-P", "Solvanta-SCR"};
const Models kAll = {"Solvanta-S",   "Solvanta-R", "Solvanta-P", "Solvanta-P1",
                     "Solvanta-SCR", "Zelvaron-P", "Zelvaron-P1"};

class EscTypeDlg : public ::testing::TestWithParam<EscTypeCase> {};

// These checks run inside the dialog's event loop. Before any pick the chooser already reports the
// first offered model, so the dialog hands the current entry to the chooser as soon as it is
// shown.
TEST_P(EscTypeDlg, OffersTheModelsAndReportsTheChoice) {
    const EscTypeCase& c = GetParam();
    EscTypeChooser chooser;
    chooser.Set(c.mode, c.family);
    CEscType dialog;
    dialog.SetChooser(&chooser);
    int result = test::DriveModal(dialog, [&] { return dialog.Run(); }, [&] {
        QComboBox* list = test::List(dialog);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Esc Type");
        EXPECT_EQ(test::Items(*list), c.offered);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(chooser.ChosenModel(), c.offered.front());
        // An empty select keeps the entry the dialog started on; a name missing from the list ends
        // the steps at the ASSERT, and the watchdog then closes the dialog.
        if (!c.select.empty()) {
            int index = list->findText(QString::fromStdString(c.select));
            ASSERT_GE(index, 0);
            list->setCurrentIndex(index);
        }
        if (c.closeBy == CloseBy::Ok) {
            test::Button(dialog, QDialogButtonBox::Ok)->click();
        } else {
            test::PressEscape(dialog);
        }
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(chooser.ChosenModel(), c.chosen);
}

// The Escape cases expect Rejected yet still expect the picked model in the chooser. So cancelling
// leaves the model choice in place; the second case picks the second model and keeps it after
// Escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscTypeDlg,
    ::testing::Values(
        EscTypeCase{"PickedProAndOk", 4, 13, kSolvanta, "Solvanta-P", CloseBy::Ok,
                    QDialog::Accepted, "Solvanta-P"},
        EscTypeCase{"EscapeKeepsThePick", 4, 13, kSolvanta, "Solvanta-R", CloseBy::Escape,
                    QDialog::Rejected, "Solvanta-R"},
        EscTypeCase{"AllModelsFirstKept", 7, 5, kAll, "", CloseBy::Ok, QDialog::Accepted,
                    "Solvanta-S"},
        EscTypeCase{"ZelvaronOnlyEscape", 1, 1, {"Zelvaron-P"}, "", CloseBy::Escape,
                    QDialog::Rejected, "Zelvaron-P"}),
    [](const ::testing::TestParamInfo<EscTypeCase>& info) { return info.param.name; });

// The first run has the mode 7 list and picks index 6, its seventh and last model. After the
// chooser is set to mode 4, the same dialog must list only the four models and start on index 0,
// not on the old index 6.
TEST(EscTypeDlgReuse, SecondRunStartsFromTheFirstModelOfItsOwnList) {
    EscTypeChooser chooser;
    CEscType dialog;
    dialog.SetChooser(&chooser);
    chooser.Set(7, 13);
    test::DriveModal(dialog, [&] { return dialog.Run(); }, [&] {
        test::List(dialog)->setCurrentIndex(6);
        test::Button(dialog, QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(chooser.ChosenModel(), "Zelvaron-P1");

    chooser.Set(4, 13);
    int result = test::DriveModal(dialog, [&] { return dialog.Run(); }, [&] {
        EXPECT_EQ(test::Items(*test::List(dialog)), kSolvanta);
        test::Button(dialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(chooser.ChosenModel(), "Solvanta-S");
}

}  // namespace
}  // namespace komba
