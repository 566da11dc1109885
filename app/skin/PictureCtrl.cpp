#include "app/skin/PictureCtrl.h"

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
}

bool CPictureCtrl::Take(QByteArray bytes) {
    if (bytes.isEmpty()) {
        return false;
    }
    data_ = std::move(bytes);
    loaded_ = true;
    update();
    repaint();
    return true;
}

QRectF CPictureCtrl::PictureRect(const QSize& control, const QSize& picture) {
    const double w = picture.width() * kScale;
    const double h = picture.height() * kScale;
    return QRectF((control.width() - w) / 2.0, (control.height() - h) / 2.0, w, h);
}

void CPictureCtrl::paintEvent(QPaintEvent*) {
    if (!loaded_) {
        return;
    }
    // Decoded on every paint: only the encoded bytes are kept.
    const QImage picture = QImage::fromData(data_);
    if (picture.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(size(), picture.size()), picture);
}

}  // namespace komba
