#pragma once
// The firmware transfer's progress bar. The window paints it over control 1030; as a
// child of its own, raised above the left menu, it stays visible over the button
// that shares its place.
#include <QWidget>

namespace komba {

class ProgressView : public QWidget {
    Q_OBJECT

public:
    explicit ProgressView(QWidget* parent);

    // Shown with the text "%d%%" and `fill` pixels filled; hidden when not shown.
    void Show(bool shown, int percent, int fill);

    int Percent() const { return percent_; }
    int Fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
    int fill_ = 0;
};

}  // namespace komba
