/*
 * Drives the firmware-choice dialog over a fake folder of four image files. A fixture opens the
 * chooser on that folder with a file pattern, a source path, a model, a family and an optional
 * preselected file, then gives the chooser to the dialog and routes its message boxes into a list.
 * Each test runs the dialog under the driver, acts inside its loop, and checks the result, the
 * chosen file and index, and the recorded boxes. OK and every way of cancelling leave the
 * chooser's file list empty. The chooser is opened before each Run and can be reopened on new
 * files between runs of the same dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "firmware/FirmwareChooser.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "tests/dialogs/DialogDriver.h"
#include "tests/firmware/FakeFolder.h"

namespace komba {
namespace {

using Box = std::pair<std::string, std::string>;  // text, caption

// The folder's files and, index for index, the names the dialog must list for them.
const std::vector<std::string> kFiles = {"sV30.spg", "s-mod0 V31.spg", "sdrift V32.spg",
                                         "srock V33.spg"};
const std::vector<std::string> kNames = {"V30 - for Solvanta S", "Modify0 V31 - for Solvanta S",
                                         "Drift V32 - for Solvanta S",
                                         "Rock Crawler V33 - for Solvanta S"};

// The chooser opened on a folder of four S images, as the caller leaves it for Run.
struct Fixture {
    // The folder is declared before the chooser because the chooser's initializer calls
    // folder.Chooser(); members are built in declaration order, so swapping the two would call
    // into a folder that does not exist yet.
    test::FakeFolder folder;
    FirmwareChooser chooser = folder.Chooser();
    CFirmwareListDlg dialog;
    std::vector<Box> boxes;

    // An empty preselected name means no preselection. Open reports its failure through message,
    // and EXPECT lets the test go on so the failure shows up in later checks too.
    explicit Fixture(const std::string& preselected = "") {
        folder.files = kFiles;
        chooser.SetSource("*.spg", "/assets/");
        chooser.SetModel("Solvanta-S");
        chooser.SetFamily(13);
        chooser.SetPreselectedFile(preselected);
        std::string message;
        EXPECT_TRUE(chooser.Open(message)) << message;
        dialog.SetChooser(&chooser);
        // Each box is stored as a (text, caption) pair, so no real message box blocks the test.
        dialog.SetMessageBox([this](const QString& text, const QString& caption) {
            boxes.emplace_back(text.toStdString(), caption.toStdString());
        });
    }
};

TEST(FirmwareListDlg, ShowsTheNamesWithThePreselectedEntry) {
    // The list is looked up before Run, so the dialog builds it before it is shown. The
    // preselected file is the fourth of the four files, so index 3 must be current.
    Fixture f("srock V33.spg");
    QComboBox* list = test::List(f.dialog);
    ASSERT_NE(list, nullptr);
    int result = test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        EXPECT_TRUE(f.dialog.isVisible());
        EXPECT_EQ(f.dialog.windowTitle().toStdString(), "Select Firmware");
        EXPECT_EQ(test::Items(*list), kNames);
        EXPECT_EQ(list->currentIndex(), 3);
        test::Button(f.dialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(f.chooser.ChosenFile(), "srock V33.spg");
    EXPECT_EQ(f.chooser.ChosenIndex(), 3);
    EXPECT_TRUE(f.boxes.empty());
}

// With no preselection the first entry is current; index 2 selects the third file, "sdrift
// V32.spg".
TEST(FirmwareListDlg, ChoosingTheThirdEntryAndOkReturnsItsFile) {
    Fixture f;
    int result = test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        EXPECT_EQ(test::List(f.dialog)->currentIndex(), 0);
        test::List(f.dialog)->setCurrentIndex(2);
        test::Button(f.dialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(f.chooser.ChosenFile(), "sdrift V32.spg");
    EXPECT_EQ(f.chooser.ChosenIndex(), 2);
    // OK hands the list back; the chooser keeps only the choice.
    EXPECT_TRUE(f.chooser.FileNames().empty());
}

// The three ways the user can dismiss the dialog without choosing: the Cancel button, Escape on
// the list, and closing the window.
enum class CancelBy { Button, Escape, Closing };

std::string CancelName(const ::testing::TestParamInfo<CancelBy>& info) {
    switch (info.param) {
    case CancelBy::Button: return "Button";
    case CancelBy::Escape: return "Escape";
    case CancelBy::Closing: return "Closing";
    }
    return "Unknown";
}

class FirmwareListDlgCancel : public ::testing::TestWithParam<CancelBy> {};

// The preselected index 2 is moved to 1 before cancelling. Every way out must return Rejected,
// reset the chosen file to "" and the index to -1, and empty the file list.
TEST_P(FirmwareListDlgCancel, DropsTheChoice) {
    Fixture f("sdrift V32.spg");
    int result = test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        test::List(f.dialog)->setCurrentIndex(1);
        switch (GetParam()) {
        case CancelBy::Button: test::Button(f.dialog, QDialogButtonBox::Cancel)->click(); break;
        case CancelBy::Escape: test::PressEscape(f.dialog); break;
        case CancelBy::Closing: f.dialog.close(); break;
        }
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(f.chooser.ChosenFile(), "");
    EXPECT_EQ(f.chooser.ChosenIndex(), -1);
    EXPECT_TRUE(f.chooser.FileNames().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, FirmwareListDlgCancel,
                         ::testing::Values(CancelBy::Button, CancelBy::Escape, CancelBy::Closing),
                         CancelName);

// Setting index -1 leaves nothing selected. OK must then record one box with the given text and
// caption and keep the dialog visible; only the Cancel that follows ends the run, as Rejected.
TEST(FirmwareListDlg, OkWithNothingChosenSaysSoAndStaysOpen) {
    Fixture f;
    bool openAfterOk = false;
    int result = test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        test::List(f.dialog)->setCurrentIndex(-1);
        test::Button(f.dialog, QDialogButtonBox::Ok)->click();
        openAfterOk = f.dialog.isVisible();
        test::Button(f.dialog, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(f.boxes, (std::vector<Box>{{"Please select a firmware to Update", "komba"}}));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(f.chooser.ChosenFile(), "");
    EXPECT_EQ(f.chooser.ChosenIndex(), -1);
}

// The first run picks the fourth file. The folder is then given two new files and the chooser is
// reopened with the second one preselected. The reused dialog must list only the two new names,
// not the old four, and start on index 1.
TEST(FirmwareListDlg, ReusedDialogShowsOnlyTheNewListAndKeepsItsInitialChoice) {
    Fixture f;
    test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        test::List(f.dialog)->setCurrentIndex(3);
        test::Button(f.dialog, QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(f.chooser.ChosenFile(), "srock V33.spg");

    f.folder.files = {"sV40.spg", "sV41.spg"};
    f.chooser.SetPreselectedFile("sV41.spg");
    std::string message;
    ASSERT_TRUE(f.chooser.Open(message)) << message;
    int result = test::DriveModal(f.dialog, [&] { return f.dialog.Run(); }, [&] {
        EXPECT_EQ(test::Items(*test::List(f.dialog)),
                  (std::vector<std::string>{"V40 - for Solvanta S", "V41 - for Solvanta S"}));
        EXPECT_EQ(test::List(f.dialog)->currentIndex(), 1);
        test::Button(f.dialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(f.chooser.ChosenFile(), "sV41.spg");
    EXPECT_TRUE(f.boxes.empty());
}

}  // namespace
}  // namespace komba
