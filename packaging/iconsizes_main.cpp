// Draws the window's icon at the sizes a desktop's icon theme asks for:
//   komba_iconsizes OUTPUT_DIR SIZE...  writes OUTPUT_DIR/SIZExSIZE/apps/komba.png
// and OUTPUT_DIR/komba.ico (48 pixels) for the Windows installer.
// Each size is drawn afresh from the icon's own drawing rather than scaled from
// the 64-pixel picture, so large sizes stay sharp.
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "app/art/ArtPainter.h"
#include "app/art/ArtTable.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: komba_iconsizes OUTPUT_DIR SIZE...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // fonts need the application object
    const komba::ArtEntry* icon = komba::FindArt(7);
    if (icon == nullptr) {
        std::fprintf(stderr, "komba_iconsizes: the art table has no window icon\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "komba_iconsizes: not a size: %s\n", argv[i]);
            return 2;
        }
        komba::ArtEntry entry = *icon;
        entry.width = entry.height = static_cast<int>(size);
        const QImage image = komba::DrawArt(entry);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (image.width() != size || !QDir().mkpath(folder) ||
            !image.save(folder + QStringLiteral("/komba.png"), "PNG")) {
            std::fprintf(stderr, "komba_iconsizes: cannot write the %ld pixel icon into %s\n", size,
                         qPrintable(folder));
            return 1;
        }
    }
    komba::ArtEntry entry = *icon;
    entry.width = entry.height = 48;
    const QString ico = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/komba.ico");
    if (!komba::DrawArt(entry).save(ico, "ICO")) {
        std::fprintf(stderr, "komba_iconsizes: cannot write %s\n", qPrintable(ico));
        return 1;
    }
    return 0;
}
