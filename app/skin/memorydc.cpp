/*
 * Double-buffers painting: the constructor sends drawing to an off-screen premultiplied ARGB image
 * over a rectangle of the target, and the destructor copies that image back over the target in one
 * step. When the target is inactive, the rectangle is empty or the device is a printer, Painter()
 * stays the target itself and the destructor does nothing.
 */
#include "app/skin/memorydc.h"

#include <QPaintDevice>
#include <QPixmap>

namespace komba {

namespace {

QRect DefaultRect(QPainter* target) {
    if (target->hasClipping()) {
        // toAlignedRect rounds the fractional clip box outward, so no clipped pixel is left off
        // the surface.
        return target->clipBoundingRect().toAlignedRect();
    }
    const QPaintDevice* device = target->device();
    return device ? QRect(0, 0, device->width(), device->height()) : QRect();
}

// What the target device currently shows under the rectangle, when it can be read.
QImage TargetContent(QPainter* target, const QRect& rect) {
    QPaintDevice* device = target->device();
    if (device == nullptr) {
        return QImage();
    }
    if (device->devType() == QInternal::Image) {
        return static_cast<QImage*>(device)->copy(rect);
    }
    if (device->devType() == QInternal::Pixmap) {
        return static_cast<QPixmap*>(device)->copy(rect).toImage();
    }
    // Other devices cannot be read back, so the surface keeps its transparent start.
    return QImage();
}

}  // namespace

CMemoryDC::CMemoryDC(QPainter* target, const QRect& rect, bool copyTarget)
    : target_(target), painter_(target) {
    if (target_ == nullptr || !target_->isActive()) {
        return;
    }
    rect_ = rect.isEmpty() ? DefaultRect(target_) : rect;
    const QPaintDevice* device = target_->device();
    if (rect_.isEmpty() || device == nullptr || device->devType() == QInternal::Printer) {
        return;
    }
    surface_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
    surface_.fill(Qt::transparent);
    if (copyTarget) {
        const QImage content = TargetContent(target_, rect_);
        if (!content.isNull()) {
            QPainter copy(&surface_);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(0, 0, content);
        }
    }
    own_.begin(&surface_);
    // Shifting by the rect's corner lets callers keep target coordinates: with the rect at
    // (10,20), a point drawn at (10,20) lands on surface pixel (0,0).
    own_.translate(-rect_.topLeft());
    painter_ = &own_;
}

CMemoryDC::~CMemoryDC() {
    if (painter_ != &own_) {
        return;
    }
    own_.end();
    // A plain copy onto the target, like a block transfer: nothing blends.
    target_->save();
    target_->setCompositionMode(QPainter::CompositionMode_Source);
    target_->drawImage(rect_.topLeft(), surface_);
    target_->restore();
}

}  // namespace komba
