/*
 * A picture label that stores the undecoded bytes from a file, stream or buffer and decodes them
 * only when painting. Each load frees the old data first, so a failed load leaves the control
 * empty and painting draws nothing. At paint time the picture is scaled by kScale and centred. The
 * result is cached per control until its size changes, and also in a list of recent results shared
 * by every control.
 */
#include "app/skin/PictureCtrl.h"

#include <deque>

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QPainter>

namespace komba {

CPictureCtrl::CPictureCtrl(QWidget* parent) : CColorStatic(parent) {
    // Owner drawn: only the picture is painted, never a ground of its own.
    setAutoFillBackground(false);
}

bool CPictureCtrl::Load(const QString& path) {
    FreeData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes;
    char block[1024];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        // A read error returns false with the old data already freed.
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(block, static_cast<qsizetype>(n));
    }
    return Take(std::move(bytes));
}

bool CPictureCtrl::LoadFromStream(QIODevice& stream) {
    FreeData();
    if (!stream.isReadable()) {
        return false;
    }
    return Take(stream.readAll());
}

bool CPictureCtrl::LoadFromBuffer(const char* data, std::size_t length) {
    FreeData();
    if (data == nullptr || length == 0) {
        return false;
    }
    return Take(QByteArray(data, static_cast<qsizetype>(length)));
}

void CPictureCtrl::FreeData() {
    data_ = QByteArray();
    loaded_ = false;
    drawn_ = QImage();
}

bool CPictureCtrl::Take(QByteArray bytes) {
    if (bytes.isEmpty()) {
        return false;
    }
    data_ = std::move(bytes);
    // The bytes are not decoded here: anything non-empty counts as loaded, and a picture that
    // cannot be decoded only shows as nothing at paint time.
    loaded_ = true;
    drawn_ = QImage();
    update();
    repaint();
    return true;
}

namespace {

struct Scaled {
    QByteArray data;
    QSize control;
    QImage image;
    QPointF origin;
};

}  // namespace

bool CPictureCtrl::ScaledPicture(const QByteArray& data, const QSize& control, QImage& image,
                                 QPointF& origin) {
    // The dial's knob pictures come back again and again while it is turned: the last
    // few decoded and scaled pictures are kept, shared by every picture control.
    static std::deque<Scaled> recent;
    for (const Scaled& s : recent) {
        // The size check is a cheap reject before comparing every byte.
        if (s.control == control && s.data.size() == data.size() && s.data == data) {
            image = s.image;
            origin = s.origin;
            return true;
        }
    }
    const QImage picture = QImage::fromData(data);
    if (picture.isNull()) {
        return false;
    }
    const QRectF at = PictureRect(control, picture.size());
    image = picture.scaled(at.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    origin = at.topLeft();
    // Newest first; a hit is not moved forward, so the entry stored longest ago is dropped first.
    recent.push_front({data, control, image, origin});
    if (recent.size() > kRecentPictures) recent.pop_back();
    return true;
}

QRectF CPictureCtrl::PictureRect(const QSize& control, const QSize& picture) {
    const double w = picture.width() * kScale;
    const double h = picture.height() * kScale;
    // Centred: a 100-wide control and a scaled width of 60 put the picture at x 20; a picture
    // wider than the control gets a negative origin and is clipped.
    return QRectF((control.width() - w) / 2.0, (control.height() - h) / 2.0, w, h);
}

void CPictureCtrl::paintEvent(QPaintEvent*) {
    if (!loaded_) {
        return;
    }
    // Decoded again only after a load cleared drawn_ or when the control's size differs from the
    // one it was scaled for.
    if (drawn_.isNull() || drawnFor_ != size()) {
        if (!ScaledPicture(data_, size(), drawn_, drawnOrigin_)) {
            return;
        }
        drawnFor_ = size();
    }
    QPainter p(this);
    p.drawImage(drawnOrigin_, drawn_);
}

}  // namespace komba
