/*
 * Maps pointer positions to dial and bar positions, and lays out the dial's marks, knob pictures
 * and chevron slots. Each option count selects a band table sorted by angle, and a position comes
 * from the first band whose upper bound exceeds the angle. Brake strength with eleven or more
 * values uses its own table: it yields position 0 at both ends and has one narrow band that keeps
 * the current position. The arrows walk a fixed item cycle, passing over items whose option count
 * is zero.
 */
#include "app/controller/DialGeometry.h"

#include <cmath>
#include <utility>

#include "settings/ParameterCatalogue.h"

namespace komba {

namespace {

constexpr int kBrakeStrength = 5;
constexpr int kUnchanged = -2;  // band marker: the position stays as it is

struct Band {
    double upTo;  // upper bound, excluded
    int position;
};

// Bands of each count, from angle 0 upwards; the last band always ends at 7.
const std::vector<Band>& BandsFor(int n) {
    // Index n-1 holds the table for n values, and counts above 10 reuse the ten-value table. Every
    // table lists its positions in ascending order and ends at 10, which ExistingPositions and
    // BarPositionForBand rely on.
    static const std::vector<Band> kTables[10] = {
        {{7, 10}},
        {{3.1, 5}, {7, 10}},
        {{1.6, 3}, {4.5, 7}, {7, 10}},
        {{1.6, 3}, {3.1, 5}, {4.5, 7}, {7, 10}},
        {{1, 2}, {2.3, 4}, {3.82, 6}, {5.14, 8}, {7, 10}},
        {{0.5, 1}, {1.6, 3}, {3.1, 5}, {4.5, 7}, {5.72, 9}, {7, 10}},
        {{0.5, 1}, {1, 2}, {2.3, 4}, {3.82, 6}, {5.14, 8}, {5.72, 9}, {7, 10}},
        {{0.5, 1}, {1, 2}, {1.6, 3}, {3.1, 5}, {4.5, 7}, {5.14, 8}, {5.72, 9}, {7, 10}},
        {{0.5, 1}, {1, 2}, {1.6, 3}, {2.3, 4}, {3.1, 5}, {3.82, 6}, {4.5, 7}, {5.14, 8},
         {7, 10}},
        {{0.5, 1}, {1, 2}, {1.6, 3}, {2.3, 4}, {3.1, 5}, {3.82, 6}, {4.5, 7}, {5.14, 8},
         {5.72, 9}, {7, 10}},
    };
    static const std::vector<Band> kNone;
    if (n <= 0) return kNone;
    return kTables[(n > 10 ? 10 : n) - 1];
}

// Brake strength with 11 or more values: both ends of the dial differ.
const std::vector<Band>& BrakeBands() {
    // Angles below 0.25 and from 6.05 up both give 0, while [5.72, 5.8) returns the caller's
    // current position.
    static const std::vector<Band> kBands = {
        {0.25, 0}, {0.5, 1}, {1, 2}, {1.6, 3}, {2.3, 4}, {3.1, 5}, {3.82, 6}, {4.5, 7},
        {5.14, 8}, {5.72, 9}, {5.8, kUnchanged}, {6.05, 10}, {7, 0},
    };
    return kBands;
}

// One step in either direction is enough for atan2 results, which lie in [-pi, pi].
double Wrap(double a) {
    while (a < 0) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// The item cycle of the arrows, forwards.
constexpr std::array<int, 13> kCycle = {1, 2, 4, 5, 14, 6, 9, 8, 3, 11, 10, 12, 13};

int CycleIndex(int item) {
    for (size_t i = 0; i < kCycle.size(); ++i) {
        if (kCycle[i] == item) return static_cast<int>(i);
    }
    return -1;
}

// Only an in-range item with an option count of 0 is unavailable; out-of-range items never are.
bool Unavailable(int item, const ParamArray& counts) {
    return item >= 1 && item <= kParameterCount && counts[static_cast<size_t>(item)] == 0;
}

}  // namespace

std::vector<int> ExistingPositions(int n) {
    std::vector<int> out;
    for (const Band& b : BandsFor(n)) out.push_back(b.position);
    return out;
}

double DialAngle(int x, int y, int cx, int cy) {
    // Screen y grows downwards, so atan2 grows clockwise from the right; subtracting a quarter
    // turn puts 0 straight below. A point directly below gives atan2 = pi/2, so its angle is 0.
    const double a = Wrap(std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx)));
    return Wrap(a - kTwoPi / 4);
}

// Example: with n = 3 and angle 2.0, the 1.6 band is passed and the 4.5 band gives position 7.
// Angles of 7 or more fall through and keep current.
int DialPositionForAngle(double angle, int n, int item, int current) {
    const std::vector<Band>& bands =
        (item == kBrakeStrength && n >= 11) ? BrakeBands() : BandsFor(n);
    for (const Band& b : bands) {
        if (angle < b.upTo) return b.position == kUnchanged ? current : b.position;
    }
    return current;
}

int BarBand(int x, int width, int n, int item) {
    // r is x measured from 128 pixels left of centre, in 26-pixel bands; r = 260 would give band
    // 11, so it is capped at 10. Example: width 800 and x = 300 give r = 28, band 2.
    const int r = x - (width / 2 - 128);
    if (r >= 0 && r <= 260) return r / 26 + 1 > 10 ? 10 : r / 26 + 1;
    if (item == kBrakeStrength && n >= 11 && r >= -26 && r < 0) return 0;
    return -1;
}

int BarPositionForBand(int k, int n) {
    // Example: with n = 3 (positions 3, 7, 10), band 4 reaches position 7. With no positions (n <=
    // 0), any band above 0 gives -1.
    if (k <= 0) return 0;
    for (int p : ExistingPositions(n)) {
        if (p >= k) return p;
    }
    return -1;
}

int BarPositionAt(int x, int width, int n, int item, bool press) {
    const int band = BarBand(x, width, n, item);
    if (band < 0) return -1;
    int position = BarPositionForBand(band, n);
    // Five values have positions 2, 4, 6, 8 and 10. A press that lands on 2 at or right of width/2
    // - 102 + 23.4375 (321.4 for width 800) takes 4.
    if (press && n == 5 && position == 2 && x >= width / 2 - 102 + 30 * 0.78125) position = 4;
    return position;
}

Arrow ArrowAt(int x, int y, int width, int height) {
    const int cx = width / 2;
    const int cy = height / 2;
    // Both arrows share a 45-pixel-wide column on the centre line. Each is 33 pixels tall, Up
    // above the centre and Down below it.
    if (x < cx - 22 || x > cx + 22) return Arrow::None;
    if (y >= cy - 242 && y <= cy - 210) return Arrow::Up;
    if (y >= cy + 202 && y <= cy + 234) return Arrow::Down;
    return Arrow::None;
}

bool InDialPressArea(int x, int y, int width, int height) {
    const int cx = width / 2;
    const int cy = height / 2;
    return x >= cx - 136 && x <= cx + 136 && y >= cy - 156 && y <= cy + 116;
}

bool InBarPressArea(int x, int y, int width, int height) {
    const int cx = width / 2;
    const int cy = height / 2;
    return x >= cx - 152 && x <= cx + 116 && y >= cy - 62 && y <= cy + 38;
}

bool InBarDragArea(int x, int y, int width, int height) {
    const int cx = width / 2;
    const int cy = height / 2;
    return x >= cx - 154 && x <= cx + 136 && y >= cy - 38 && y <= cy + 62;
}

Point PressCentre(int width, int height) { return {width / 2, height * 282 / 600}; }

Point DragCentre(int clientWidth, int clientHeight) {
    return {clientWidth / 2 - 5, clientHeight / 2 - 25};
}

int StepItem(int item, bool forward, const ParamArray& optionCount) {
    const int at = CycleIndex(item);
    if (at < 0) return item;
    const int size = static_cast<int>(kCycle.size());
    // Example forward from 5: the neighbour is 14. If 14 and 6 both have count 0, the pass moves
    // the selection on at i = 4 and i = 5, ending at 9.
    int selected = kCycle[static_cast<size_t>((at + (forward ? 1 : size - 1)) % size)];
    // One pass along the chain: a run of unavailable items is crossed, but the pass
    // does not go round a second time.
    for (int i = 0; i < size; ++i) {
        const int from = forward ? kCycle[static_cast<size_t>(i)]
                                 : kCycle[static_cast<size_t>(size - 1 - i)];
        const int to = forward ? kCycle[static_cast<size_t>((i + 1) % size)]
                               : kCycle[static_cast<size_t>((2 * size - 2 - i) % size)];
        if (selected == from && Unavailable(from, optionCount)) selected = to;
    }
    return selected;
}

// Positions 2..10 map to pictures 422..430; 0 and any other value fall to 544.
int KnobPicture(int position) {
    if (position == 1) return 398;
    if (position >= 2 && position <= 10) return 420 + position;
    if (position == -1) return 871;
    return 544;
}

std::array<ChevronSlot, 10> ChevronBar(int position, int width, int height) {
    std::array<ChevronSlot, 10> slots{};
    // The custom value (-1) paints all ten slots with 434. Otherwise the first `position` slots
    // are painted, up to ten, and slots 8 to 10 use 434. A negative position other than -1 paints
    // nothing.
    const int painted = position == -1 ? 10 : (position > 10 ? 10 : position);
    for (int i = 0; i < 10; ++i) {
        ChevronSlot& s = slots[static_cast<size_t>(i)];
        s.x = width / 2 + 26 * i - 138;
        s.y = height / 2 - 54;
        if (i < painted) s.picture = (position == -1 || i >= 7) ? 434 : 433;
    }
    return slots;
}

namespace {

// The numbers' distance from the dial's centre: inside the ticks, as the artwork's
// 130 pixels at the picture control's 800/1024 scale.
constexpr double kMarkRadius = 101.5;

}  // namespace

std::vector<DialMark> DialMarks(int item, int n, Point centre) {
    std::vector<DialMark> marks;
    if (n <= 0) return marks;
    const double cx = centre.x;
    const double cy = centre.y;
    // Brake strength with eleven or more values starts at position 0, and position 1
    // has only the narrow band after it: both marks sit in the middle of their bands.
    const bool brakeStart = item == kBrakeStrength && n >= 11;
    std::vector<std::pair<int, double>> at;
    // Position 0 sits at 0.125, the middle of [0, 0.25), and position 1 sits at 0.375, the middle
    // of [0.25, 0.5).
    if (brakeStart) at.push_back({0, 0.125});
    for (int p : ExistingPositions(n)) {
        at.push_back({p, brakeStart && p == 1 ? 0.375 : PositionAngle(p)});
    }
    for (const auto& [position, angle] : at) {
        const double a = angle + kTwoPi / 4;  // 0 straight below, clockwise on screen
        DialMark m;
        // With the quarter turn added, angle 0 gives cos 0 and sin 1, so that mark lands at (cx,
        // cy + 101.5), straight below the centre.
        m.at = {static_cast<int>(std::lround(cx + kMarkRadius * std::cos(a))),
                static_cast<int>(std::lround(cy + kMarkRadius * std::sin(a)))};
        m.position = position;
        m.option = DialToOption(position, n);
        marks.push_back(m);
    }
    return marks;
}

}  // namespace komba
