#pragma once
// Whole-window pictures and the window's fixed plates: backgrounds, splash, connection
// status and the drift sound switch.
#include <QImage>

#include "app/art/ArtTable.h"

namespace komba {

QImage DrawBackground(const ArtEntry& entry);
QImage DrawSplash(const ArtEntry& entry);
QImage DrawStatus(const ArtEntry& entry);
QImage DrawDriftBar(const ArtEntry& entry);
QImage DrawDriftEnd(const ArtEntry& entry);
QImage DrawAppIcon(const ArtEntry& entry);

}  // namespace komba
