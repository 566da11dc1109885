#include "app/controller/WindowLayout.h"

#include <array>
#include <cstddef>

namespace komba {

namespace {

// Item buttons in rows of two, in the order of the arrow cycle.
constexpr std::array<std::array<int, 2>, 7> kLargeRows = {
    {{1, 2}, {4, 5}, {14, 6}, {9, 8}, {3, 11}, {10, 12}, {13, 7}}};
constexpr std::array<std::array<int, 2>, 7> kSmallRows = {
    {{1, 2}, {4, 5}, {14, 6}, {8, 9}, {3, 11}, {10, 12}, {13, 7}}};

bool ItemButtonRect(int item, bool large, int w, Rect& out) {
    const auto& rows = large ? kLargeRows : kSmallRows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < 2; ++column) {
            if (rows[row][column] != item) continue;
            const int r = static_cast<int>(row);
            if (large) {
                out = Rect{column == 0 ? w / 2 - 270 : w / 2 - 2, 38 + 90 * r, 266, 84};
            } else {
                out = Rect{column == 0 ? w / 2 - 210 : w / 2 - 2, 28 + 70 * r, 208, 66};
            }
            return true;
        }
    }
    return false;
}

std::vector<int> MakeIds() {
    std::vector<int> ids = {1000, 1001};
    for (int id = 1003; id <= 1011; ++id) ids.push_back(id);
    for (int item = 1; item <= 14; ++item) ids.push_back(ItemButtonId(item));
    for (int id : {1022, 1023, 1024, 1025, 1028, 1029, 1032, 1031, 1030, 1036, 1037, 1038,
                   1039, 1040, 1041, 1042, 1047, 1054, 1087, 1088, 1089, 1090, 1104}) {
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

int ItemButtonId(int item) {
    if (item >= 1 && item <= 10) return 1011 + item;
    if (item >= 11 && item <= 14) return 1044 + item;
    return 0;
}

int ItemOfButton(int id) {
    if (id >= 1012 && id <= 1021) return id - 1011;
    if (id >= 1055 && id <= 1058) return id - 1044;
    return 0;
}

bool ControlRect(int id, bool large, int w, int h, int style, Rect& out) {
    const bool bar = style == 2;
    if (id >= 1003 && id <= 1011) {
        const int i = id - 1003;
        out = large ? Rect{0, 56 + 60 * i, 230, 48} : Rect{0, 44 + 48 * i, 180, 40};
        return true;
    }
    if (ItemOfButton(id) != 0) return ItemButtonRect(ItemOfButton(id), large, w, out);
    switch (id) {
        case 1000: out = large ? Rect{w - 36, 10, 16, 16} : Rect{w - 28, 8, 12, 12}; return true;
        case 1001: out = large ? Rect{w - 54, 10, 16, 16} : Rect{w - 42, 8, 12, 12}; return true;
        case 1030: out = large ? Rect{25, 428, 180, 24} : Rect{25, 342, 130, 20}; return true;
        case 1089:
            out = large ? Rect{w - w / 4 + 10, 100, w / 4 - 40, h - 186}
                        : Rect{w - w / 4 + 10, 32, w / 4 - 10, h - 128};
            return true;
        case 1054:
            out = large ? Rect{w - w / 2 + 8, 40, w / 4 - 8, h - 114}
                        : Rect{w - w / 2 + 8, 36, w / 4 - 8, h - 104};
            return true;
        case 1036:
            out = large ? Rect{w / 2 - 188, h / 2 + 68, 192, 120}
                        : Rect{w / 2 - 164, h / 2 + 68, 168, 120};
            return true;
        case 1022: out = Rect{w / 2 - 174, h / 2 + 188, 180, 44}; return true;
        case 1039: out = Rect{w / 2 - 226, bar ? h / 2 + 92 : h / 2 + 130, 448, 60}; return true;
        case 1041: out = Rect{w / 2 - 110, bar ? h / 2 - 142 : h / 2 - 56, 216, 78}; return true;
        case 1038: out = Rect{w / 2 - 182, bar ? h / 2 - 262 : h / 2 - 216, 354, 382}; return true;
        case 1037: out = Rect{w / 2 - 230, h / 2 - 292, 456, 588}; return true;
        case 1040: out = Rect{w / 2 - 182, h / 2 - 210, 352, 382}; return true;
        case 1104: out = Rect{w / 2 - 96, h / 2 - 210, 180, 44}; return true;
        case 1087: out = Rect{w / 2 - 202, h - 48, 396, 46}; return true;
        case 1047: out = Rect{w / 2 - 174, h - 46, 80, 40}; return true;
        case 1088: out = Rect{w / 2 + 86, h - 46, 80, 44}; return true;
        case 1042: out = Rect{180, 348, 456, 207}; return true;
        case 1023: out = Rect{w / 2 - 124, 38, 246, 52}; return true;
        case 1024: out = Rect{w / 2 - 124, 200, 246, 52}; return true;
        case 1025: out = Rect{w / 2 - 124, 302, 246, 52}; return true;
        case 1028: out = Rect{w / 2 - 210, 88, 204, 188}; return true;
        case 1029: out = Rect{w / 2, 88, 204, 188}; return true;
        case 1032: out = Rect{w / 2 - 210, 288, 204, 188}; return true;
        case 1031: out = Rect{w / 2, 288, 204, 188}; return true;
        case 1090: out = Rect{w / 2 - 60, h / 2 - 10, 108, 240}; return true;
        default: return false;
    }
}

const std::vector<int>& LayoutControlIds() {
    static const std::vector<int> kIds = MakeIds();
    return kIds;
}

Rect SettingsPanelRect(bool large, int w, int h) {
    return large ? Rect{w - w / 4 + 28, 58, w / 4 - 28, h - 146}
                 : Rect{w - w / 4 + 20, 46, w / 4 - 20, h - 116};
}

Rect TeamPanelRect(bool large, int w, int h) {
    return large ? Rect{w - w / 2 + 8, 48, w / 4 - 8, h - 110}
                 : Rect{w - w / 2 + 8, 42, w / 4 - 8, h - 100};
}

Rect ConnectionStatusRect(bool large, int, int h) {
    return large ? Rect{0, h - 150, 232, 136} : Rect{0, h - 118, 182, 106};
}

Rect PaintedPicture1089Rect(bool large, int w, int h) {
    return large ? Rect{w - w / 4 + 20, 100, w / 4 - 10, h - 208}
                 : Rect{w - w / 4 + 10, 32, w / 4 - 10, h - 70};
}

int ProgressFill(int percent, bool large) {
    // The bar never fills beyond its own width.
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    return large ? percent * 18 / 10 : percent * 13 / 10;
}

}  // namespace komba
