/*
 * Shows the firmware chooser's display names in a combo box and relays the user's actions to the
 * chooser: index changes go to Select, OK to Ok, and every reject to Cancel. Run fills the list
 * from DisplayNames and InitialIndex, then runs the dialog modally. OK closes the dialog only when
 * Ok succeeds; otherwise the chooser's message is shown through the replaceable message box and
 * the dialog stays open. Without a chooser, Run returns Rejected at once.
 */
#include "app/dialogs/firmwarelistdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "firmware/FirmwareChooser.h"

namespace komba {

namespace {

// File names and messages are 8-bit text in the system's code page.
QString ToQString(const std::string& text) {
    return QString::fromLocal8Bit(text.c_str(), static_cast<qsizetype>(text.size()));
}

void ShowPlainMessageBox(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

CFirmwareListDlg::CFirmwareListDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Firmware"));

    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("1092"));
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list_->setMinimumContentsLength(32);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Firmware:"), list_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CFirmwareListDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFirmwareListDlg::reject);
    connect(list_, &QComboBox::currentIndexChanged, this, &CFirmwareListDlg::OnSelectionChanged);

    // The default box has no icon and is parented to this dialog. SetMessageBox can replace it; an
    // empty function makes a failed OK show nothing.
    messageBox_ = [this](const QString& text, const QString& caption) {
        ShowPlainMessageBox(this, text, caption);
    };
}

void CFirmwareListDlg::SetChooser(FirmwareChooser* chooser) { chooser_ = chooser; }

void CFirmwareListDlg::SetMessageBox(MessageBoxFn show) { messageBox_ = std::move(show); }

int CFirmwareListDlg::Run() {
    if (!chooser_) return QDialog::Rejected;
    {
        // The chooser already holds Open's choice; refilling the reused list is
        // not a selection by the user.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const std::string& name : chooser_->DisplayNames()) list_->addItem(ToQString(name));
        list_->setCurrentIndex(chooser_->InitialIndex());
    }
    return exec();
}

void CFirmwareListDlg::OnSelectionChanged(int index) {
    if (chooser_) chooser_->Select(index);
}

void CFirmwareListDlg::accept() {
    if (chooser_) {
        std::string message;
        if (!chooser_->Ok(message)) {
            if (messageBox_) {
                messageBox_(ToQString(message), QApplication::applicationDisplayName());
            }
            // Returning without QDialog::accept keeps exec running, so the user can pick another
            // entry.
            return;
        }
    }
    QDialog::accept();
}

void CFirmwareListDlg::reject() {
    // The chooser hears Cancel before the dialog closes, whether the user pressed Cancel, pressed
    // Escape or closed the window.
    if (chooser_) chooser_->Cancel();
    QDialog::reject();
}

}  // namespace komba
