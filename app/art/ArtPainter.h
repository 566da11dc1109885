#pragma once
// Draws the picture of one table entry.
#include <QImage>

#include "app/art/ArtTable.h"

namespace komba {

QImage DrawArt(const ArtEntry& entry);

}  // namespace komba
