#pragma once
// The firmware chooser's window ("Select Firmware"). It only shows the list the
// chooser built and reports the user's selection, OK and Cancel back to it.
#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;

namespace komba {

class FirmwareChooser;

// Shows a text to the user in a box with the given caption.
using MessageBoxFn = std::function<void(const QString& text, const QString& caption)>;

class CFirmwareListDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFirmwareListDlg(QWidget* parent = nullptr);

    // The chooser is owned by the caller and must outlive every Run.
    void SetChooser(FirmwareChooser* chooser);
    // Replaces the message box (a plain QMessageBox by default).
    void SetMessageBox(MessageBoxFn show);

    // Shows the chooser's list, already opened by the caller, modally; returns
    // QDialog::Accepted after OK, QDialog::Rejected after Cancel or without a chooser.
    int Run();

    // OK keeps the dialog open, with a message, while nothing is chosen.
    void accept() override;
    // Cancel, Escape and closing the window all drop the choice.
    void reject() override;

private:
    void OnSelectionChanged(int index);

    FirmwareChooser* chooser_ = nullptr;
    QComboBox* list_ = nullptr;
    MessageBoxFn messageBox_;
};

}  // namespace komba
