/*
 * Builds, once and on first use, the list of numbered pictures and the list of button pairs whose
 * two faces must differ. Button rows expand through AddRow into one entry per face. The remaining
 * pictures are listed one by one with their sizes and a detail value whose meaning depends on the
 * kind. FindArt scans the built list by number.
 */
#include "app/art/ArtTable.h"

namespace komba {

namespace {

// One button's picture numbers; a zero in either alternate column means that face is not made and
// no pair is recorded for it.
struct ButtonRow {
    const char* label;
    int normal;
    int alternate;          // 0: the button has one picture
    int alternateProfile6;  // 0: none
};

// Left menu, 230 by 48 (the large layout's size; the small layout scales them).
const ButtonRow kMenu[] = {
    {"HOME", 271, 272, 573},
    {"SETUP", 284, 285, 609},
    {"SEND SETTING", 282, 283, 607},
    {"READ SETTING", 280, 281, 605},
    {"DEFAULT SETTING", 274, 275, 571},
    {"MOTOR ROTATION", 278, 279, 604},
    {"UPDATE FIRMWARE", 288, 289, 611},
    {"TEAM SETTING", 286, 287, 610},
    {"DISPLAY STYLE", 276, 277, 572},
};

// Item buttons, 266 by 84.
const ButtonRow kItems[] = {
    {"RUNNING MODE", 592, 593, 0},        {"VOLTAGE CUTOFF", 1125, 1126, 0},
    {"BOOST TIMING", 1111, 1112, 0},      {"THROTTLE PUNCH", 1117, 1118, 0},
    {"BRAKE STRENGTH", 1113, 1114, 0},    {"DRAG BRAKE", 1156, 1157, 0},
    {"THROTTLE LIMIT", 602, 603, 0},      {"NEUTRAL RANGE", 586, 587, 0},
    {"OVERHEAT PROTECTION", 588, 589, 0}, {"TURBO SLOPE", 1121, 1122, 0},
    {"TURBO TIMING", 1123, 1124, 0},      {"BOOST START RPM", 1109, 1110, 0},
    {"TURBO DELAY", 1119, 1120, 0},       {"INITIAL BRAKE", 1115, 1116, 0},
};

// Command buttons of the item view and the team and update pages.
struct SizedRow {
    ButtonRow row;
    int width;
    int height;
};
// Command buttons come in two sizes, so each row carries its own, and they are drawn as menu
// buttons.
const SizedRow kCommands[] = {
    {{"CUSTOM", 566, 0, 0}, 180, 44},
    {{"READ SETTING", 334, 335, 0}, 180, 44},
    {{"ONLINE UPDATE", 561, 564, 0}, 246, 52},
    {{"CHECK UPDATE TEAM SETTING", 560, 563, 0}, 246, 52},
    {{"CHECK UPDATE FIRMWARE", 559, 562, 0}, 246, 52},
};

// The team drivers by name, in the driver table's order and spelling: the team
// page lists the chosen driver's settings, so the button says whose they are.
const ButtonRow kDrivers[] = {
    {"Vesk", 324, 325, 0},
    {"Dura", 326, 327, 0},
    {"Olen", 336, 337, 0},
    {"tavrik", 330, 331, 0},
};

// Picture controls draw at 800/1024 of the picture's size, so their pictures are made
// 1024/800 times the control.
constexpr int kViewWidth = 584;
constexpr int kViewHeight = 752;
constexpr int kStyleWidth = 276;
constexpr int kStyleHeight = 100;
constexpr int kDialWidth = 450;
constexpr int kDialHeight = 488;

// Each row yields its normal entry, and each nonzero alternate adds an entry with the same label
// and size plus a pair with the normal number. Only the profile 6 face sets profile6, and every
// button entry gets detail 0.
void AddRow(std::vector<ArtEntry>& out, std::vector<ArtPair>& pairs, const ButtonRow& row,
            ArtKind kind, int width, int height) {
    out.push_back({row.normal, kind, ArtFace::Normal, row.label, width, height, 0, false});
    if (row.alternate != 0) {
        out.push_back(
            {row.alternate, kind, ArtFace::Alternate, row.label, width, height, 0, false});
        pairs.push_back({row.normal, row.alternate});
    }
    if (row.alternateProfile6 != 0) {
        out.push_back({row.alternateProfile6, kind, ArtFace::AlternateProfile6, row.label, width,
                       height, 0, true});
        pairs.push_back({row.normal, row.alternateProfile6});
    }
}

struct Tables {
    std::vector<ArtEntry> entries;
    std::vector<ArtPair> pairs;
};

Tables Build() {
    Tables t;
    auto& e = t.entries;
    // The HOME row, for example, gives 271 normal, 272 alternate and 573 for profile 6, and pairs
    // 271 with both 272 and 573.
    for (const auto& row : kMenu) AddRow(e, t.pairs, row, ArtKind::MenuButton, 230, 48);
    for (const auto& row : kItems) AddRow(e, t.pairs, row, ArtKind::ItemCaption, 266, 84);
    for (const auto& c : kCommands) {
        // CUSTOM has no alternate, so it adds one entry and no pair.
        AddRow(e, t.pairs, c.row, ArtKind::MenuButton, c.width, c.height);
    }
    for (const auto& row : kDrivers) AddRow(e, t.pairs, row, ArtKind::TeamDriver, 204, 188);

    const ArtFace n = ArtFace::Normal;
    e.push_back({7, ArtKind::AppIcon, n, "K", 64, 64, 0, false});
    e.push_back({549, ArtKind::CloseIcon, n, "close", 16, 16, 0, false});
    // Detail 1 marks the large layout's icon, which the painter draws with the smaller frame.
    e.push_back({567, ArtKind::LayoutIcon, n, "smaller window", 16, 16, 1, false});
    e.push_back({614, ArtKind::LayoutIcon, n, "larger window", 12, 12, 0, false});

    // Detail 1 marks the 1024 by 768 picture of the large layout and 0 the 800 by 600 one; the
    // profile6 copies repeat both sizes.
    e.push_back({267, ArtKind::Background, n, "background", 1024, 768, 1, false});
    e.push_back({548, ArtKind::Background, n, "background", 800, 600, 0, false});
    e.push_back({569, ArtKind::Background, n, "background", 1024, 768, 1, true});
    e.push_back({613, ArtKind::Background, n, "background", 800, 600, 0, true});
    e.push_back({1106, ArtKind::Splash, n, "splash", 800, 600, 0, false});
    e.push_back({1107, ArtKind::Splash, n, "splash", 1024, 768, 1, false});
    e.push_back({387, ArtKind::Status, n, "ESC CONNECTED", 232, 136, 0, false});

    const int w = kViewWidth;
    const int h = kViewHeight;
    // Detail picks the display style: 1 for the dial, 2 for the bar, which adds the chevron
    // groove.
    e.push_back({418, ArtKind::ItemBackground, n, "dial view", w, h, 1, false});
    e.push_back({417, ArtKind::ItemBackground, n, "bar view", w, h, 2, false});
    e.push_back({606, ArtKind::ItemBackground, n, "dial view", w, h, 1, true});
    e.push_back({568, ArtKind::ItemBackground, n, "bar view", w, h, 2, true});

    const int sw = kStyleWidth;
    const int sh = kStyleHeight;
    e.push_back({420, ArtKind::Style, n, "DIAL", sw, sh, 1, false});
    e.push_back({419, ArtKind::Style, n, "BAR", sw, sh, 2, false});
    e.push_back({745, ArtKind::Style, n, "DIAL", sw, sh, 1, true});
    e.push_back({744, ArtKind::Style, n, "BAR", sw, sh, 2, true});

    const int dw = kDialWidth;
    const int dh = kDialHeight;
    e.push_back({544, ArtKind::Knob, n, "no value", dw, dh, 0, false});
    e.push_back({398, ArtKind::Knob, n, "position 1", dw, dh, 1, false});
    static const char* const kPositions[] = {"position 2", "position 3", "position 4",
                                             "position 5", "position 6", "position 7",
                                             "position 8", "position 9", "position 10"};
    // Positions 2 to 10 take numbers 422 to 430 (420 + p), while position 1 keeps its own number
    // 398.
    for (int p = 2; p <= 10; ++p) {
        e.push_back({420 + p, ArtKind::Knob, n, kPositions[p - 2], dw, dh, p, false});
    }
    // Detail -1 lights the whole ring in the warm colour and marks no tick as reached.
    e.push_back({871, ArtKind::Knob, n, "custom value", dw, dh, -1, false});

    e.push_back({433, ArtKind::Chevron, n, "chevron", 32, 50, 0, false});
    // Detail 1 paints the chevron warm instead of accent.
    e.push_back({434, ArtKind::Chevron, n, "high chevron", 32, 50, 1, false});

    e.push_back({401, ArtKind::DriftBar, n, "DRIFT SOUND", 506, 59, 0, false});
    e.push_back({432, ArtKind::DriftOn, n, "ON", 102, 51, 0, false});
    e.push_back({431, ArtKind::DriftOff, n, "OFF", 102, 56, 0, false});
    return t;
}

const Tables& All() {
    // Function-local static: the tables are built on the first call, and C++ runs that
    // initialisation once even with several threads.
    static const Tables tables = Build();
    return tables;
}

}  // namespace

const std::vector<ArtEntry>& ArtTable() { return All().entries; }

const std::vector<ArtPair>& ArtPairs() { return All().pairs; }

const ArtEntry* FindArt(int number) {
    for (const auto& entry : ArtTable()) {
        // Linear scan; if numbers repeat, the first entry in build order wins, and the pointer
        // stays valid as long as the static table.
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

}  // namespace komba
