#pragma once
// What the main window draws over the pictures of the item view: the chevron bar
// and the value text on the style plate. A child of its own, because the picture
// controls would otherwise cover anything the window paints beneath them.
#include "app/controller/MainWindowController.h"

#include <QWidget>

namespace komba {

class ItemOverlay : public QWidget {
    Q_OBJECT

public:
    explicit ItemOverlay(QWidget* parent);

    // Takes the item view of a paint (hidden when no item is selected) for a window
    // of width by height; `changed` draws the value in the changed colour.
    void Show(const PaintPlan& plan, int width, int height, bool changed);

    const QString& ValueText() const { return text_; }
    bool Changed() const { return changed_; }
    // The numbers drawn around the dial (empty in the bar style).
    const std::vector<DialMark>& Marks() const { return marks_; }
    // Where the value text is written, in window coordinates.
    QRect TextRoom() const { return room_.translated(pos()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ChevronSlot, 10> chevrons_{};
    QString text_;
    QRect plate_;
    QRect room_;  // the value text's room, inside the dial's numbers in the dial style
    std::vector<DialMark> marks_;
    int dialPosition_ = 0;
    bool changed_ = false;
};

}  // namespace komba
