// The model rule for the loader's answer, the model chooser's lists, the
// checksum codes that skip the name write, and card file values.
#include <gtest/gtest.h>

#include "firmware/flows/CardUpdate.h"
#include "firmware/flows/EscTypeChooser.h"
#include "firmware/flows/FirmwareUpdate.h"

namespace komba {
namespace {

TEST(AcceptLoaderProductId, FollowsTheModelRules) {
    struct Case {
        uint8_t p;
        const char* name;
        bool internal;
        const char* checksum2;
        bool accepted;
        const char* mismatch;
    };
    const Case cases[] = {
        {0xD7, "s-drift V30.spg", false, "051a", true, ""},
        {0xD7, "p-drift V30.spg", false, "051a", false, "S"},
        {0xD8, "r-mod1 V30.spg", false, "051a", true, ""},
        {0xD8, "s-mod1 V30.spg", false, "051a", false, "R"},
        {0xDA, "p-mod1 V30.spg", false, "051a", true, ""},
        {0xDA, "r-mod1 V30.spg", false, "cc4d", false, "Pro"},  // 218 never takes the cc4d way
        {0xD8, "p-mod1 V30.spg", false, "cc4d", true, "R"},     // cc4d hardware takes p- files
        {0xD9, "p-mod1 V30.spg", false, "cc4d", true, ""},
        {0xD9, "anything.spg", false, "ccc1", false, "Vizov Uvor"},
        {0xD9, "scr-V10.spg", false, "051a", false, ""},
        {0x1A, "p-V30.spg", false, "051a", false, ""},
        // Internal mode: the six product ids, whatever the name.
        {0xD9, "x.spg", true, "051a", true, ""},
        {0xD7, "p-x.spg", true, "051a", true, ""},
        {0x1B, "x.spg", true, "051a", true, ""},
        {0x1A, "x.spg", true, "051a", true, ""},
        {0x42, "s-x.spg", true, "051a", false, ""},
    };
    for (const Case& c : cases) {
        std::string mismatch;
        EXPECT_EQ(AcceptLoaderProductId(c.p, c.name, c.internal, c.checksum2, mismatch), c.accepted)
            << std::hex << int(c.p) << " " << c.name;
        EXPECT_EQ(mismatch, c.mismatch) << std::hex << int(c.p) << " " << c.name;
    }
}

TEST(IsNamelessChecksum, ComparesIgnoringCase) {
    EXPECT_TRUE(IsNamelessChecksum("9440"));
    EXPECT_TRUE(IsNamelessChecksum("943f"));  // the ESC's text is lower case
    EXPECT_TRUE(IsNamelessChecksum("1F3F"));
    EXPECT_TRUE(IsNamelessChecksum("1f3f"));
    EXPECT_FALSE(IsNamelessChecksum("cc4d"));
    EXPECT_FALSE(IsNamelessChecksum("943"));
    EXPECT_FALSE(IsNamelessChecksum(""));
}

TEST(EscTypeChooser, OffersTheModelsOfModeAndFamily) {
    EXPECT_EQ(EscTypeModels(4, 13),
              (std::vector<std::string>{"Solvanta-S", "Solvanta-R", "Solvanta-P", "Solvanta-SCR"}));
    EXPECT_EQ(EscTypeModels(1, 1), std::vector<std::string>{"Zelvaron-P"});
    EXPECT_EQ(EscTypeModels(7, 13).size(), 7u);
    EXPECT_EQ(EscTypeModels(7, 1).front(), "Solvanta-S");
    EXPECT_TRUE(EscTypeModels(4, 1).empty());

    EscTypeChooser chooser;
    chooser.Set(4, 13);
    chooser.Open();
    EXPECT_EQ(chooser.ChosenModel(), "Solvanta-S");
    chooser.Select(2);
    EXPECT_EQ(chooser.ChosenModel(), "Solvanta-P");
    chooser.Select(9);  // outside the list: the choice stays
    EXPECT_EQ(chooser.ChosenModel(), "Solvanta-P");
    chooser.Set(4, 1);  // nothing to offer: the last choice is kept
    chooser.Open();
    EXPECT_EQ(chooser.ChosenModel(), "Solvanta-P");
}

TEST(CardNibbles, EveryCharacterIsOneValue) {
    EXPECT_EQ(CardNibbles("0aF9\r\nzZ"),
              (std::vector<uint8_t>{0, 10, 15, 9, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace komba
