#pragma once
// The item view: its panel, the value plate, the dial with its knob and the bar's chevrons.
#include <QImage>

#include "app/art/ArtTable.h"

namespace komba {

QImage DrawItemBackground(const ArtEntry& entry);
QImage DrawStylePlate(const ArtEntry& entry);
// The dial with the knob at entry.detail: 1 to 10, 0 for no value, -1 for the custom one.
QImage DrawKnob(const ArtEntry& entry);
QImage DrawChevron(const ArtEntry& entry);

// Where on the dial (radians, 0 straight down, growing clockwise) a position's knob sits.
double KnobAngle(int position);

}  // namespace komba
