#pragma once
// Buttons: command buttons, item captions, team drivers and the two window icons.
#include <QImage>

#include "app/art/ArtTable.h"

namespace komba {

QImage DrawButton(const ArtEntry& entry);
QImage DrawItemCaption(const ArtEntry& entry);
QImage DrawTeamDriver(const ArtEntry& entry);
QImage DrawCloseIcon(const ArtEntry& entry);
QImage DrawLayoutIcon(const ArtEntry& entry);

}  // namespace komba
