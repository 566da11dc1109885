#pragma once
// A picture area: holds one picture as its encoded bytes and paints it centred,
// at 800/1024 of its size, whatever the control's own size.
#include "app/skin/ColorStatic.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>

class QIODevice;

namespace komba {

class CPictureCtrl : public CColorStatic {
    Q_OBJECT

public:
    static constexpr double kScale = 800.0 / 1024.0;

    explicit CPictureCtrl(QWidget* parent = nullptr);

    // Each load first releases the held picture; a failed one leaves the control
    // empty. A successful one repaints at once.
    bool Load(const QString& path);
    bool LoadFromStream(QIODevice& stream);
    bool LoadFromBuffer(const char* data, std::size_t length);
    void FreeData();

    bool IsLoaded() const { return loaded_; }
    const QByteArray& Data() const { return data_; }

    // Where the picture lands in a control of the given size.
    static QRectF PictureRect(const QSize& control, const QSize& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Take(QByteArray bytes);
    static constexpr size_t kRecentPictures = 24;
    static bool ScaledPicture(const QByteArray& data, const QSize& control, QImage& image,
                              QPointF& origin);

    QByteArray data_;
    bool loaded_ = false;
    // The picture decoded and scaled for the control's size: a dial dragged round
    // repaints many times a second, and decoding each time would lag the pointer.
    QImage drawn_;
    QSize drawnFor_;
    QPointF drawnOrigin_;
};

}  // namespace komba
