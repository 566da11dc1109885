#pragma once
// Where the panel's rows sit and what they are called, in each layout.
#include <string>

namespace komba {

constexpr int kPanelRows = 20;
constexpr int kFirstItemRow = 7;  // rows 1..6 describe the ESC, 7..20 the items
constexpr int kMotorRotationRow = 6;
constexpr int kTemperatureRow = 2;
constexpr int kVoltageRow = 3;

struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct RowGeometry {
    PanelRect caption;
    PanelRect value;
    PanelRect separator;
};

// Rows are numbered 1..20; an out-of-range row gives empty rectangles.
RowGeometry RowLayout(int row, bool large);
PanelRect BackgroundRect(bool large);
PanelRect LegendRect(bool large);
// How far the panel scrolls: to just past the legend under the last row. The
// background picture is taller and would scroll on into empty space.
int PanelContentHeight(bool large);
int PanelWidth(bool large);

// The item shown in row 7..20, or 0; the row of item 1..14, or 0.
int ItemOfRow(int row);
int RowOfItem(int item);

// The caption the main window gives a row, with '\n' where it takes two lines.
std::string RowCaption(int row, bool large);
// The descriptive caption a row carries until the main window first writes it.
std::string InitialCaption(int row);

extern const char* const kLegendText;

}  // namespace komba
