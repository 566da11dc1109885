/*
 * Fills a combo box with the chooser's models each time Run is called and shows the dialog
 * modally. Every index change the user makes goes to the chooser's Select. SetChooser must come
 * before Run, since without a chooser Run returns Rejected at once.
 */
#include "app/dialogs/esctypedlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>

#include "firmware/flows/EscTypeChooser.h"

namespace komba {

CEscType::CEscType(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Esc Type"));

    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("1092"));
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list_->setMinimumContentsLength(16);

    // No Cancel button: Escape cancels.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ESC type:"), list_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CEscType::accept);
    connect(list_, &QComboBox::currentIndexChanged, this, &CEscType::OnSelectionChanged);
}

void CEscType::SetChooser(EscTypeChooser* chooser) { chooser_ = chooser; }

int CEscType::Run() {
    if (!chooser_) return QDialog::Rejected;
    {
        // Refilling the reused list is not a selection by the user.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const std::string& model : chooser_->Open()) {
            list_->addItem(QString::fromLocal8Bit(model.c_str(),
                                                  static_cast<qsizetype>(model.size())));
        }
        // An empty model list leaves no current index (-1); otherwise the first model is shown as
        // current. Signals are still blocked here, so this choice does not reach Select.
        list_->setCurrentIndex(list_->count() > 0 ? 0 : -1);
    }
    return exec();
}

void CEscType::OnSelectionChanged(int index) {
    if (chooser_) chooser_->Select(index);
}

}  // namespace komba
