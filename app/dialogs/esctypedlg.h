#pragma once
// The ESC model chooser's window ("Select Esc Type"). It only shows the models
// the chooser offers and reports the user's selection back to it.
#include <QDialog>

class QComboBox;

namespace komba {

class EscTypeChooser;

class CEscType : public QDialog {
    Q_OBJECT

public:
    explicit CEscType(QWidget* parent = nullptr);

    // The chooser is owned by the caller and must outlive every Run.
    void SetChooser(EscTypeChooser* chooser);

    // Opens the chooser for its mode and family and shows its models modally, the
    // first one chosen. QDialog::Accepted after OK; QDialog::Rejected after Escape
    // or without a chooser. Either way the chosen model stays as last selected.
    int Run();

private:
    void OnSelectionChanged(int index);

    EscTypeChooser* chooser_ = nullptr;
    QComboBox* list_ = nullptr;
};

}  // namespace komba
