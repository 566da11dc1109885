/*
 * Turns one table entry into its picture by handing it to the painter for its kind. Each painter
 * reads the entry's size, label, face and detail itself. Every ArtKind has a case here, so a new
 * kind needs both a case and a painter.
 */
#include "app/art/ArtPainter.h"

#include "app/art/ButtonArt.h"
#include "app/art/DialArt.h"
#include "app/art/ScreenArt.h"

namespace komba {

QImage DrawArt(const ArtEntry& entry) {
    switch (entry.kind) {
        case ArtKind::MenuButton:
            return DrawButton(entry);
        case ArtKind::ItemCaption:
            return DrawItemCaption(entry);
        case ArtKind::TeamDriver:
            return DrawTeamDriver(entry);
        case ArtKind::CloseIcon:
            return DrawCloseIcon(entry);
        case ArtKind::LayoutIcon:
            return DrawLayoutIcon(entry);
        case ArtKind::Background:
            return DrawBackground(entry);
        case ArtKind::Splash:
            return DrawSplash(entry);
        case ArtKind::Status:
            return DrawStatus(entry);
        case ArtKind::ItemBackground:
            return DrawItemBackground(entry);
        case ArtKind::Style:
            return DrawStylePlate(entry);
        case ArtKind::Knob:
            return DrawKnob(entry);
        case ArtKind::Chevron:
            return DrawChevron(entry);
        case ArtKind::DriftBar:
            return DrawDriftBar(entry);
        // Both ends of the drift switch share one painter, which tells them apart by the entry's
        // kind.
        case ArtKind::DriftOn:
        case ArtKind::DriftOff:
            return DrawDriftEnd(entry);
        case ArtKind::AppIcon:
            return DrawAppIcon(entry);
    }
    // Reached only for a kind value outside the enumeration; the caller then gets a null image.
    return QImage();
}

}  // namespace komba
