#pragma once
// The geometry of the value dial, the chevron bar and the item arrows: which
// positions exist for an option count, how a pointer position becomes a dial
// position, and how the arrows step through the items.
#include <array>
#include <vector>

#include "settings/EscSettings.h"

namespace komba {

constexpr double kTwoPi = 6.283185307179586;

// Dial positions that exist for an option count (n >= 10: 1..10; n <= 0: none).
std::vector<int> ExistingPositions(int n);

// The dial angle of (x, y) around (cx, cy): 0 straight below the centre, growing
// clockwise on the screen, in [0, 2pi).
double DialAngle(int x, int y, int cx, int cy);

// The dial position for an angle. `current` is what the position stays at where the
// brake strength's bands leave it unchanged.
int DialPositionForAngle(double angle, int n, int item, int current);

// The bar band under x (1..10; 0 for the brake strength's extra band at the left with
// 11+ values), or -1 outside the bands. A shared bound belongs to the higher band.
int BarBand(int x, int width, int n, int item);
// The position a band reaches: the smallest existing position >= k (0 for band 0).
int BarPositionForBand(int k, int n);
// The bar position under x, or -1 outside the bands. A press with five values lets
// position 4 begin a little further left.
int BarPositionAt(int x, int width, int n, int item, bool press);

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

enum class Arrow { None, Up, Down };
Arrow ArrowAt(int x, int y, int width, int height);
bool InDialPressArea(int x, int y, int width, int height);
bool InBarPressArea(int x, int y, int width, int height);
bool InBarDragArea(int x, int y, int width, int height);
// Centre of the dial for a press (layout size) and for a drag (client size).
Point PressCentre(int width, int height);
Point DragCentre(int clientWidth, int clientHeight);

// The item after (forward) or before `item` in the arrow cycle, with unavailable
// items (count 0) skipped by one pass. Items outside the cycle (7, 0, out of range)
// stay as they are.
int StepItem(int item, bool forward, const ParamArray& optionCount);

// Knob picture of the dial for a position (-1 the custom value, 0 none).
int KnobPicture(int position);

// Where the dial's pictures put position p (radians, 0 straight below the centre,
// growing clockwise): the middle of its band with ten or more values, which lies in
// its band for every count. -1, the custom value, sits at the top; 0 at the bottom.
// Inline, so the artwork generator draws its knobs from the same table.
inline double PositionAngle(int position) {
    constexpr double kMiddle[11] = {0,    0.25, 0.75, 1.30, 1.95, 2.70,
                                    3.46, 4.16, 4.82, 5.43, 6.00};
    if (position >= 1 && position <= 10) return kMiddle[position];
    if (position < 0) return kTwoPi / 2;
    return 0;
}

// A number printed around the dial: the option (as the command line counts them) that
// a press there selects for the item.
struct DialMark {
    Point at;  // the middle of the number, in window coordinates
    int position = 0;
    int option = 0;
};
// The marks of an item with n values around the dial's centre as its picture draws
// it: one for each position that exists.
std::vector<DialMark> DialMarks(int item, int n, Point centre);

struct ChevronSlot {
    int x = 0;
    int y = 0;
    int picture = 0;  // 0: nothing painted in this slot
};
std::array<ChevronSlot, 10> ChevronBar(int position, int width, int height);

}  // namespace komba
