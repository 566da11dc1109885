#pragma once
// The image button of the skinned window: a normal and an alternate picture,
// drawn once into off-screen surfaces for each look and copied on every paint.
#include "app/skin/GdiPlusBitmap.h"

#include <QAbstractButton>
#include <QImage>

#include <memory>

namespace komba {

class CGdipButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Surface {
        Normal,
        Pressed,
        Hot,
        AltNormal,
        AltPressed,
        AltHot,
        Disabled,
        Background,
    };

    explicit CGdipButton(QWidget* parent = nullptr);
    ~CGdipButton() override;

    // Replace the picture with resource number `id`; false (and no picture) when it
    // cannot be loaded. Either way the looks are drawn again on the next paint.
    bool LoadNormalPicture(int id, const QString& type = QStringLiteral("PNG"));
    bool LoadAlternatePicture(int id, const QString& type = QStringLiteral("PNG"));

    // The part of the parent's picture (in parent coordinates) under the button
    // becomes the ground every look is drawn on.
    void SetBackground(const QImage& parentPicture);

    // With an alternate picture, the plain alternate (on) or normal (off) picture
    // shows until the pointer next changes the look.
    void EnableToggle(bool on);
    // 0 plain, 1 toggled, 2 disabled (always the grey look).
    void SetButtonType(int type);
    // Faded: whatever look shows is drawn at this opacity over the ground (1 is
    // plain). The window fades its buttons while busy, since the grey look alone
    // hardly differs on its dark pictures.
    void SetOpacity(double opacity);

    bool IsToggleMode() const { return toggleMode_; }
    bool IsToggled() const { return toggled_; }
    bool IsHovering() const { return hovering_; }
    bool HasNormalPicture() const { return normal_ != nullptr; }
    bool HasAlternatePicture() const { return alternate_ != nullptr; }

    // One look as drawn (null until the button has been painted, or without the
    // picture it needs); for the window's own checks and for tests.
    const QImage& SurfaceImage(Surface which) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kSurfaceCount = 8;

    bool LoadPicture(std::unique_ptr<CGdiPlusBitmapResource>& slot, int id,
                     const QString& type);
    void DropLooks();
    void PrepareLooks();
    void CaptureBackground();
    QImage Compose(const QImage& picture, const QPoint& at) const;
    QImage& Slot(Surface which) { return surfaces_[static_cast<int>(which)]; }
    void OnPressed();

    std::unique_ptr<CGdiPlusBitmapResource> normal_;
    std::unique_ptr<CGdiPlusBitmapResource> alternate_;
    QImage surfaces_[kSurfaceCount];
    Surface current_ = Surface::Hot;
    bool hovering_ = false;
    bool tracking_ = false;
    bool toggleMode_ = false;
    bool toggled_ = false;
    bool disabled_ = false;
    double opacity_ = 1.0;
};

}  // namespace komba
