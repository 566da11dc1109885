#pragma once
// Drives a modal dialog without a human: the steps run once its event loop is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace komba::test {

// Result of a dialog the steps left open; the watchdog closes it.
constexpr int kLeftOpen = 99;

// Calls `run` (which enters the dialog's exec) and performs `steps` inside it.
inline int DriveModal(QDialog& dialog, const std::function<int()>& run,
                      const std::function<void()>& steps) {
    QTimer act;
    act.setSingleShot(true);
    QObject::connect(&act, &QTimer::timeout, &dialog, steps);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog] {
        ADD_FAILURE() << "dialog left open";
        dialog.done(kLeftOpen);
    });
    act.start(0);
    watchdog.start(5000);
    return run();
}

inline QComboBox* List(QDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("1092"));
}

// The dialog's button of a standard kind, or null.
inline QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

inline std::vector<std::string> Items(const QComboBox& list) {
    std::vector<std::string> items;
    for (int k = 0; k < list.count(); ++k) items.push_back(list.itemText(k).toStdString());
    return items;
}

// Escape as the user types it: to the list, which has the focus.
inline void PressEscape(QDialog& dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(List(dialog), &press);
}

}  // namespace komba::test
