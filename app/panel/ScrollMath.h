#pragma once
// The panel's scroll arithmetic, kept apart from the widgets so that every limit
// can be checked with plain numbers.

namespace komba {

enum class ScrollCode {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbTrack,
    ThumbPosition,
    Other,
};

// How far the content can move; never negative, so a panel taller than its
// content simply does not scroll.
int ScrollRange(int contentHeight, int visibleHeight);
// range / 20 and range / 10; a step below 6 becomes 5.
int LineStep(int range);
int PageStep(int range);

// New position after a scroll bar command at position pos. The thumb position is
// used by the two thumb codes only.
int ScrollTo(ScrollCode code, int pos, int range, int thumb = 0);
// One line per wheel message: down for a negative delta, up for a positive one.
int WheelTo(int pos, int range, int delta);
// A drag moves the content with the pointer: the position runs the other way.
int DragTo(int pos, int range, int previousY, int newY);

}  // namespace komba
