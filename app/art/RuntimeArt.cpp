#include "app/art/RuntimeArt.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/art/ArtStyle.h"

namespace komba {

const std::vector<RuntimeArt>& RuntimeArtFiles() {
    // The panel is placed 4 pixels further left, 8 higher and 8 by 16 smaller than the
    // large bitmap, which leaves it at 228 by 622; the small one is the panel's own size.
    static const std::vector<RuntimeArt> files = {
        {QStringLiteral("scroll_bg.bmp"), 236, 638},
        {QStringLiteral("scroll_bg800.bmp"), 180, 484},
        // Shown at 800/1024 of its size over a 34 pixel high separator.
        {QStringLiteral("status_bar.png"), 292, 44},
    };
    return files;
}

QImage DrawPanelBackground(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(palette::Ground());
    QPainter p(&image);
    // No antialiasing: the edge must be either black (cut) or clearly not.
    DrawPanel(p, QRectF(0, 0, width, height), 10, palette::Surface(), palette::AccentDark(), 2);
    return image;
}

QImage DrawStatusBar(int width, int height) {
    QImage image = BlankImage(width, height);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, 0);
    QColor clear = palette::Accent();
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(0.15, palette::AccentDark());
    g.setColorAt(0.85, palette::AccentDark());
    g.setColorAt(1, clear);
    p.fillRect(QRectF(0, height - 6, width, 2), g);
    return image;
}

QImage DrawRuntimeArt(const RuntimeArt& art) {
    if (art.fileName.endsWith(QLatin1String(".bmp"))) {
        return DrawPanelBackground(art.width, art.height);
    }
    return DrawStatusBar(art.width, art.height);
}

}  // namespace komba
