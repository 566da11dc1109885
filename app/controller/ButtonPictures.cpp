#include "app/controller/ButtonPictures.h"

#include "app/controller/WindowLayout.h"

namespace komba {

namespace {

struct Entry {
    int id;
    int normal;
    int alternate;
    int profile6Alternate;  // 0: the same as for other profiles
};

constexpr Entry kButtons[] = {
    {1000, 549, 549, 0},  {1003, 271, 272, 573},  {1004, 284, 285, 609},
    {1005, 282, 283, 607}, {1006, 280, 281, 605}, {1007, 274, 275, 571},
    {1008, 278, 279, 604}, {1009, 288, 289, 611}, {1010, 286, 287, 610},
    {1011, 276, 277, 572}, {1104, 566, 566, 0},   {1022, 334, 335, 0},
    {1023, 561, 564, 0},  {1024, 560, 563, 0},    {1025, 559, 562, 0},
    {1028, 324, 325, 0},  {1029, 326, 327, 0},    {1032, 336, 337, 0},
    {1031, 330, 331, 0},
};

// Normal and alternate caption picture of items 1..14.
constexpr int kItemPictures[14][2] = {
    {592, 593},   {1125, 1126}, {1111, 1112}, {1117, 1118}, {1113, 1114},
    {1156, 1157}, {602, 603},   {586, 587},   {588, 589},   {1121, 1122},
    {1123, 1124}, {1109, 1110}, {1119, 1120}, {1115, 1116},
};

}  // namespace

bool FindButtonPictures(int id, bool large, int profile, ButtonPictures& out) {
    if (id == 1001) {
        const int picture = large ? 567 : 614;
        out = {picture, picture};
        return true;
    }
    const int item = ItemOfButton(id);
    if (item != 0) {
        out = {kItemPictures[item - 1][0], kItemPictures[item - 1][1]};
        return true;
    }
    for (const Entry& e : kButtons) {
        if (e.id != id) continue;
        out = {e.normal, profile == 6 && e.profile6Alternate != 0 ? e.profile6Alternate
                                                                   : e.alternate};
        return true;
    }
    return false;
}

int ItemCaptionPicture(int item) {
    return item >= 1 && item <= 14 ? kItemPictures[item - 1][0] : 0;
}

}  // namespace komba
