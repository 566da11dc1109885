// Writes every numbered picture, the resource list that links them into the program,
// and the picture files the program reads beside it.
//   komba_artgen <art folder> <res folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

#include "app/art/ArtPainter.h"
#include "app/art/ArtTable.h"
#include "app/art/RuntimeArt.h"

namespace {

bool WriteImage(const QImage& image, const QString& path, const char* format) {
    if (image.isNull() || !image.save(path, format)) {
        std::fprintf(stderr, "komba_artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WriteQrc(const QString& artDir) {
    QSaveFile file(artDir + QStringLiteral("/komba_art.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const auto& entry : komba::ArtTable()) {
        out << "  <file alias=\"res/" << entry.number << ".png\">res/" << entry.number
            << ".png</file>\n";
    }
    out << "</qresource>\n</RCC>\n";
    out.flush();
    return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: komba_artgen <art folder> <res folder>\n");
        return 2;
    }
    // Drawing needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString artDir = QString::fromLocal8Bit(argv[1]);
    const QString resDir = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(artDir + QStringLiteral("/res")) || !QDir().mkpath(resDir)) {
        std::fprintf(stderr, "komba_artgen: cannot create the output folders\n");
        return 1;
    }
    bool ok = true;
    for (const auto& entry : komba::ArtTable()) {
        const QString path = QStringLiteral("%1/res/%2.png").arg(artDir).arg(entry.number);
        ok = WriteImage(komba::DrawArt(entry), path, "PNG") && ok;
    }
    for (const auto& art : komba::RuntimeArtFiles()) {
        const char* format = art.fileName.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG";
        ok = WriteImage(komba::DrawRuntimeArt(art), resDir + QLatin1Char('/') + art.fileName,
                        format) &&
             ok;
    }
    // The list goes last: the build waits for it, so it only appears once all is drawn.
    if (ok && !WriteQrc(artDir)) {
        std::fprintf(stderr, "komba_artgen: cannot write the resource list\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
