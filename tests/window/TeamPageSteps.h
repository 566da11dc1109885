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

// The fields of one entry of the list: its first line, then each field of the
// second line (the window shows an entry as two lines, the rest joined by " · ").
inline std::vector<std::string> EntryFields(const SimWindow& s, int row) {
    const QString text = s.dlg->TeamList()->topLevelItem(row)->text(0);
    std::vector<std::string> fields = {text.section(QLatin1Char('\n'), 0, 0).toStdString()};
    const QString rest = text.section(QLatin1Char('\n'), 1);
    if (!rest.isEmpty()) {
        for (const QString& f : rest.split(QStringLiteral(" \u00b7 "))) {
            fields.push_back(f.toStdString());
        }
    }
    return fields;
}

// One field of every entry of the list, top to bottom (see EntryFields).
inline std::vector<std::string> ListColumn(const SimWindow& s, int field) {
    std::vector<std::string> texts;
    QTreeWidget* list = s.dlg->TeamList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const std::vector<std::string> fields = EntryFields(s, i);
        texts.push_back(field < static_cast<int>(fields.size()) ? fields[field] : std::string());
    }
    return texts;
}
}  // namespace komba::test
