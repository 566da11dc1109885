#pragma once
// Steps on the team page given as the user gives them: a click on a row of the
// list, a click on one of the page's buttons with words.
#include <QPushButton>
#include <QTreeWidget>

#include "tests/window/SimWindow.h"

namespace komba::test {

// The middle of a list row, in window coordinates.
inline QPoint RowCentre(const SimWindow& s, int row) {
    QTreeWidget* list = s.dlg->TeamList();
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    return list->viewport()->mapTo(s.dlg.get(), r.center());
}

inline void ClickRow(SimWindow& s, int row) {
    const QPoint at = RowCentre(s, row);
    s.Click(at.x(), at.y());
}

inline void ClickText(SimWindow& s, int id) {
    QPushButton* button = s.dlg->TextButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    const QPoint at = button->geometry().center();
    s.Click(at.x(), at.y());
}

// The texts of one column of the list, top to bottom.
inline std::vector<std::string> ListColumn(const SimWindow& s, int column) {
    std::vector<std::string> texts;
    QTreeWidget* list = s.dlg->TeamList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    }
    return texts;
}

}  // namespace komba::test
