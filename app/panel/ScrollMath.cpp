/*
 * Turns scroll bar commands, wheel messages and pointer drags into a new scroll position within
 * 0..range. Line and page steps are fractions of the range with a floor of 5, and every result is
 * clamped so it never passes either end.
 */
#include "app/panel/ScrollMath.h"

#include <algorithm>

namespace komba {

namespace {

constexpr int kSmallestStep = 5;

// Example: range 100 gives a line step of 100 / 20 = 5, range 400 gives 20, and range 0 still
// steps by 5.
int Step(int range, int divisor) {
    const int step = range / divisor;
    return step < 6 ? kSmallestStep : step;
}

int Clamp(int pos, int range) {
    return std::clamp(pos, 0, std::max(range, 0));
}

int Up(int pos, int step) {
    if (pos <= 0) {
        return 0;
    }
    return pos - step < 0 ? 0 : pos - step;
}

// Stops exactly at range instead of overshooting: pos 290, range 300, step 15 gives 300.
int Down(int pos, int range, int step) {
    if (pos >= range) {
        return range;
    }
    return range - pos < step ? range : pos + step;
}

}  // namespace

int ScrollRange(int contentHeight, int visibleHeight) {
    return std::max(contentHeight - visibleHeight, 0);
}

int LineStep(int range) {
    return Step(range, 20);
}

int PageStep(int range) {
    return Step(range, 10);
}

int ScrollTo(ScrollCode code, int pos, int range, int thumb) {
    range = std::max(range, 0);
    // A stored position left beyond a shrunken range is pulled in before stepping.
    pos = Clamp(pos, range);
    switch (code) {
        case ScrollCode::LineUp:
            return Up(pos, LineStep(range));
        case ScrollCode::LineDown:
            return Down(pos, range, LineStep(range));
        case ScrollCode::PageUp:
            return Up(pos, PageStep(range));
        case ScrollCode::PageDown:
            return Down(pos, range, PageStep(range));
        case ScrollCode::ThumbTrack:
        case ScrollCode::ThumbPosition:
            return Clamp(thumb, range);
        case ScrollCode::Other:
            break;
    }
    return pos;
}

int WheelTo(int pos, int range, int delta) {
    if (delta < 0) {
        return ScrollTo(ScrollCode::LineDown, pos, range);
    }
    if (delta > 0) {
        return ScrollTo(ScrollCode::LineUp, pos, range);
    }
    return Clamp(pos, range);
}

int DragTo(int pos, int range, int previousY, int newY) {
    // Pointer moving up scrolls down: pos 100 dragged from y 200 to 180 becomes 120.
    return Clamp(pos + previousY - newY, range);
}

}  // namespace komba
