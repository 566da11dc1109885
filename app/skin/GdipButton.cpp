/*
 * An image button that draws each look once into an off-screen surface and copies the current one
 * on paint. Loading a picture or setting a background drops the cached looks. PrepareLooks
 * rebuilds them on the next paint: it captures the parent's painting as the ground if none is set,
 * then composes the normal, pressed, brightened and greyed pictures over it. Pointer events set
 * the hover flags that paintEvent uses to pick a surface.
 */
#include "app/skin/GdipButton.h"

#include "app/skin/ColorMatrixImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace komba {

CGdipButton::CGdipButton(QWidget* parent) : QAbstractButton(parent) {
    // Without tracking, move events arrive only while a mouse button is held, so the hover flag
    // would not be set.
    setMouseTracking(true);
    // Every look carries its own ground, so nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Flips toggled_ on each press when toggle mode is on.
    connect(this, &QAbstractButton::pressed, this, &CGdipButton::OnPressed);
}

CGdipButton::~CGdipButton() = default;

bool CGdipButton::LoadNormalPicture(int id, const QString& type) {
    return LoadPicture(normal_, id, type);
}

bool CGdipButton::LoadAlternatePicture(int id, const QString& type) {
    return LoadPicture(alternate_, id, type);
}

bool CGdipButton::LoadPicture(std::unique_ptr<CGdiPlusBitmapResource>& slot, int id,
                              const QString& type) {
    auto picture = std::make_unique<CGdiPlusBitmapResource>();
    const bool ok = picture->Load(id, type);
    // A failed load clears the slot rather than keeping the old picture.
    slot = ok ? std::move(picture) : nullptr;
    DropLooks();
    update();
    return ok;
}

void CGdipButton::SetBackground(const QImage& parentPicture) {
    QImage ground(size(), QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::transparent);
    if (!parentPicture.isNull()) {
        QPainter p(&ground);
        // The source rectangle is the button's geometry, so the part of the parent picture under
        // the button lands at 0,0; Source mode copies its alpha as it is.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), parentPicture, geometry());
    }
    // The ground survives DropLooks, so it is stored after the looks are dropped and is what they
    // will be composed on.
    DropLooks();
    Slot(Surface::Background) = ground;
    update();
}

void CGdipButton::EnableToggle(bool on) {
    toggleMode_ = on;
    if (alternate_ != nullptr) {
        current_ = on ? Surface::AltNormal : Surface::Normal;
    }
}

void CGdipButton::SetButtonType(int type) {
    // Any type other than 1 or 2 clears both flags.
    toggled_ = type == 1;
    disabled_ = type == 2;
    update();
}

void CGdipButton::SetOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

const QImage& CGdipButton::SurfaceImage(Surface which) const {
    return surfaces_[static_cast<int>(which)];
}

QSize CGdipButton::sizeHint() const {
    if (normal_ != nullptr) {
        return normal_->Image().size();
    }
    return QSize(16, 16);
}

void CGdipButton::DropLooks() {
    for (int i = 0; i < kSurfaceCount; ++i) {
        // The ground is kept because it depends on the parent, not on the pictures.
        if (i != static_cast<int>(Surface::Background)) {
            surfaces_[i] = QImage();
        }
    }
}

void CGdipButton::CaptureBackground() {
    QImage ground(size(), QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::transparent);
    if (QWidget* parent = parentWidget()) {
        // Only the parent's own painting: the button is not drawn into its ground.
        parent->render(&ground, QPoint(0, 0), QRegion(geometry()),
                       QWidget::DrawWindowBackground);
    }
    Slot(Surface::Background) = ground;
}

QImage CGdipButton::Compose(const QImage& picture, const QPoint& at) const {
    QImage look(size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::transparent);
    QPainter p(&look);
    // Source mode makes the look's pixels equal the ground, alpha included; the picture then
    // blends over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), SurfaceImage(Surface::Background));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole button; at 1,1 it is shifted one pixel right and
        // down, and its last row and column are cut off.
        p.drawImage(QRect(at, size()), picture);
    }
    return look;
}

void CGdipButton::PrepareLooks() {
    if (SurfaceImage(Surface::Background).size() != size()) {
        // Every look, the ground too, was made for another size.
        DropLooks();
        Slot(Surface::Background) = QImage();
    }
    if (SurfaceImage(Surface::Background).isNull()) {
        CaptureBackground();
    }
    // Without a normal picture the plain looks show the ground alone.
    const QImage normal = normal_ != nullptr ? normal_->Image() : QImage();
    if (SurfaceImage(Surface::Normal).isNull()) {
        Slot(Surface::Normal) = Compose(normal, QPoint(0, 0));
        Slot(Surface::Pressed) = Compose(normal, QPoint(1, 1));
        Slot(Surface::Hot) = Compose(ApplyColorMatrix(normal, BrightenColorMatrix()),
                                     QPoint(0, 0));
        Slot(Surface::Disabled) = Compose(ApplyColorMatrix(normal, GreyColorMatrix()),
                                          QPoint(0, 0));
    }
    // The alternate set has no disabled look, so the disabled state uses the grey normal look.
    if (alternate_ != nullptr && SurfaceImage(Surface::AltNormal).isNull()) {
        const QImage& alt = alternate_->Image();
        Slot(Surface::AltNormal) = Compose(alt, QPoint(0, 0));
        Slot(Surface::AltPressed) = Compose(alt, QPoint(1, 1));
        Slot(Surface::AltHot) = Compose(ApplyColorMatrix(alt, BrightenColorMatrix()),
                                        QPoint(0, 0));
    }
}

void CGdipButton::paintEvent(QPaintEvent*) {
    // A zero-sized button has nothing to draw, and Compose would work on empty images.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    PrepareLooks();
    if (disabled_) {
        current_ = Surface::Disabled;
    } else if (!isDown()) {
        // Hovering with an alternate picture gives the alternate hot look; every other case that
        // is not disabled or held gives the normal hot look.
        current_ = hovering_ && alternate_ != nullptr ? Surface::AltHot : Surface::Hot;
    }
    // While pressed the look stays as it was.
    const QImage* look = &SurfaceImage(current_);
    if (look->isNull()) {
        // A look that was never composed, such as an alternate one without an alternate picture,
        // falls back to the plain normal look.
        look = &SurfaceImage(Surface::Normal);
    }
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (opacity_ < 1.0) {
        // The ground is what the parent shows here, so this is the button seen
        // through at that opacity.
        p.drawImage(rect(), SurfaceImage(Surface::Background));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(opacity_);
    }
    p.drawImage(rect(), *look);
}

void CGdipButton::OnPressed() {
    if (toggleMode_) {
        toggled_ = !toggled_;
    }
}

void CGdipButton::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) {
        // Only the first move after entering repaints; later moves just pass on to the base class.
        tracking_ = true;
        hovering_ = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CGdipButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click is one more plain press.
    mousePressEvent(event);
}

void CGdipButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    tracking_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace komba
