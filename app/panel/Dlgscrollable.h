#pragma once
// The settings side panel: a tall list of caption/value rows that scrolls by
// scroll bar, wheel and drag. The main window writes the rows; the panel only
// lays them out, colours them and scrolls.
#include "app/panel/PanelLayout.h"
#include "app/panel/ScrollMath.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

class QScrollBar;

namespace komba {

class CColorStatic;
class CPictureCtrl;

extern const QColor kChangedValueColor;  // RGB(255, 85, 180)
extern const QColor kPlainValueColor;    // white

class CDlgscrollable : public QWidget {
    Q_OBJECT

public:
    // The picture files are looked for under folder ("res/..."); an empty folder
    // means the current directory.
    CDlgscrollable(QWidget* parent, bool large, const QString& folder = QString());
    ~CDlgscrollable() override;

    // 1 large, 0 small: back to the top, rows and fonts laid out again.
    void SetLayout(int large);
    bool IsLarge() const { return large_; }

    // Rows 1..20; other row numbers are ignored.
    void SetCaption(int row, const QString& text);
    void SetValue(int row, const QString& text);
    void SetValueColor(int row, const QColor& color);
    // The separator stays whatever the pair does.
    void ShowRow(int row, bool show);
    void SetTemperature(const QString& text) { SetValue(kTemperatureRow, text); }
    void SetVoltage(const QString& text) { SetValue(kVoltageRow, text); }

    CColorStatic* Caption(int row) const;
    CColorStatic* Value(int row) const;
    CPictureCtrl* Separator(int row) const;
    CColorStatic* Legend() const { return legend_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }

    // Scrolling, also reached from the scroll bar, wheel and pointer events.
    void OnVScroll(ScrollCode code, int thumb = 0);
    void OnWheel(int delta);
    void BeginDrag(int y);
    void DragMove(int y);
    void EndDrag();

    int ScrollPos() const { return pos_; }
    int Range() const { return ScrollRange(contentHeight_, visibleHeight_); }
    int ContentHeight() const { return contentHeight_; }
    int VisibleHeight() const { return visibleHeight_; }
    int ContentOffset() const;
    bool IsDragging() const { return dragging_; }
    bool HasBackground() const { return !background_.isNull(); }

signals:
    // A resize found no background picture; the panel keeps its shape and size.
    void backgroundMissing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Row {
        CPictureCtrl* separator = nullptr;
        CColorStatic* caption = nullptr;
        CColorStatic* value = nullptr;
        QString text;  // the value as written; what is shown may have its lines joined
    };

    void CreateRows();
    void LayOut();
    void ApplyFonts();
    void FitValue(const Row& r);
    void LoadBackground();
    void UpdateScrollBar();
    void ScrollContentTo(int pos);
    void OnScrollAction(int action);
    const Row* RowAt(int row) const;
    Row* RowAt(int row);

    bool large_;
    QString folder_;
    QWidget* content_ = nullptr;
    CColorStatic* contentBackground_ = nullptr;
    CColorStatic* legend_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    std::array<Row, kPanelRows> rows_{};
    QImage background_;

    int contentHeight_ = 0;
    int visibleHeight_ = 0;
    int pos_ = 0;
    bool dragging_ = false;
    int lastY_ = 0;
};

}  // namespace komba
