#pragma once
// Holders of one decoded picture: plain, or loaded by number from the program's
// resources (":/res/<number>.png").
#include <QByteArray>
#include <QImage>
#include <QString>

#include <utility>

namespace komba {

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    explicit CGdiPlusBitmap(QImage image) : image_(std::move(image)) {}
    virtual ~CGdiPlusBitmap() = default;

    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    bool IsEmpty() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    virtual void Empty();

protected:
    QImage image_;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    CGdiPlusBitmapResource() = default;

    // The resource ":/res/<number>.<type in lower case>". The previous picture is
    // released first, so a failed load leaves the holder empty.
    bool Load(int number, const QString& type = QStringLiteral("PNG"));
    // By name: ":/res/<name>.<type>", or the name itself when it is a resource path.
    bool Load(const QString& name, const QString& type = QStringLiteral("PNG"));

    void Empty() override;

    // The undecoded bytes, kept for as long as the picture.
    const QByteArray& Bytes() const { return bytes_; }

    static QString ResourcePath(int number, const QString& type = QStringLiteral("PNG"));

private:
    bool LoadPath(const QString& path);

    QByteArray bytes_;
};

}  // namespace komba
