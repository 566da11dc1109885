/*
 * Picture holders: the base keeps one decoded image, while the resource variant reads a file from
 * the Qt resources, keeps its raw bytes and decodes them.
 */
#include "app/skin/GdiPlusBitmap.h"

#include <QFile>

namespace komba {

void CGdiPlusBitmap::Empty() {
    image_ = QImage();
}

void CGdiPlusBitmapResource::Empty() {
    CGdiPlusBitmap::Empty();
    bytes_.clear();
}

QString CGdiPlusBitmapResource::ResourcePath(int number, const QString& type) {
    // Number 101 with the default type gives ":/res/101.png".
    return QStringLiteral(":/res/%1.%2").arg(number).arg(type.toLower());
}

bool CGdiPlusBitmapResource::Load(int number, const QString& type) {
    return LoadPath(ResourcePath(number, type));
}

bool CGdiPlusBitmapResource::Load(const QString& name, const QString& type) {
    // A name already starting with ":/" is used unchanged and the type is ignored.
    if (name.startsWith(QLatin1String(":/"))) {
        return LoadPath(name);
    }
    return LoadPath(QStringLiteral(":/res/%1.%2").arg(name, type.toLower()));
}

bool CGdiPlusBitmapResource::LoadPath(const QString& path) {
    // Virtual, so both the image and the bytes are dropped before reading; any early false return
    // leaves the holder empty.
    Empty();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        return false;
    }
    bytes_ = std::move(bytes);
    image_ = std::move(image);
    return true;
}

}  // namespace komba
