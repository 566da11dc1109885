#pragma once
// An off-screen surface for flicker-free painting: draw on it with the target's
// coordinates, and it copies itself onto the target when it goes out of scope.
#include <QImage>
#include <QPainter>
#include <QRect>

namespace komba {

class CMemoryDC {
public:
    // The target painter must be active and outlive this object. An empty rect
    // means the target's clip box, or its whole device without a clip. With
    // copyTarget the surface starts with what the target shows (for image and
    // pixmap targets), otherwise transparent. On a printer it draws directly.
    explicit CMemoryDC(QPainter* target, const QRect& rect = QRect(), bool copyTarget = false);
    ~CMemoryDC();

    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // The painter to draw with; it is the target's own on a printer.
    QPainter* Painter() { return painter_; }
    QPainter* operator->() { return painter_; }

    const QRect& Rect() const { return rect_; }
    bool IsOffScreen() const { return painter_ == &own_; }

private:
    QPainter* target_;
    QRect rect_;
    QImage surface_;
    QPainter own_;
    QPainter* painter_;
};

}  // namespace komba
