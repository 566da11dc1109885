// Setups taken from a record, compared and applied to one.
#include "setups/Setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "settings/ParameterCatalogue.h"
#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

using test::SampleSetup;

// A record as a read leaves it: current = edited, held values = edited ones.
EscSettings RecordOf(const komba::Setup& setup) {
    // The defaults are set to the setup's own options, so the record's defaults and its held
    // values start out the same.
    EscSettings s = SettingsOfSetup(setup);
    s.defaults = setup.options;
    return s;
}

TEST(SetupFromSettings, TakesTheHeldOrTheShownValues) {
    EscSettings s = RecordOf(SampleSetup("x"));
    s.versionText = "RS-X";
    s.firmwareName = "DRI1";
    s.productId = 9;
    s.lotId1 = 3;
    s.lotId2 = 4;
    // Edits on the panel: an option, a custom value and the rotation.
    s.edited[5] = 12;
    // The custom text changes only the shown custom bytes; heldCustom keeps the read values, which
    // is why held.custom and shown.custom must differ below.
    s.ApplyCustomText(5, "77%");
    s.ToggleRotation();

    // Held takes the record's current values and heldCustom, while Shown takes the edited values
    // and the custom bytes as the panel shows them.
    const komba::Setup held = SetupFromSettings(s, SetupValues::Held);
    const komba::Setup shown = SetupFromSettings(s, SetupValues::Shown);
    EXPECT_EQ(s.current, held.options);
    // Item 5 was edited to 12 on the panel, so only the shown setup carries it; the held one
    // matches current as a whole.
    EXPECT_EQ(12, shown.options[5]);
    EXPECT_EQ(s.heldCustom, held.custom);
    EXPECT_EQ(s.custom, shown.custom);
    EXPECT_NE(held.custom, shown.custom);
    // The toggle moved only the shown rotation to 0, so the held one still reports 1.
    EXPECT_EQ(1, held.rotation);
    EXPECT_EQ(0, shown.rotation);
    // The option counts, the rotation count and the ESC's identity come from the record the same
    // way whichever values were chosen.
    for (const komba::Setup* setup : {&held, &shown}) {
        EXPECT_EQ(s.optionCount, setup->optionCount);
        EXPECT_EQ(2, setup->rotationOptionCount);
        EXPECT_EQ("RS-X", setup->esc.model);
        EXPECT_EQ("DRI1", setup->esc.firmwareName);
        EXPECT_EQ(9, setup->esc.productId);
        EXPECT_EQ(3, setup->esc.lotId1);
        EXPECT_EQ(4, setup->esc.lotId2);
    }
}

TEST(ApplySetup, TakesItemsWhoseCountsMatchAsUnsentChanges) {
    komba::Setup setup = SampleSetup("fast");
    setup.options[5] = 12;  // brake strength: custom
    // These two custom bytes carry the value item 5 takes when it is set to custom; the checks
    // below read it back from the record as 65.
    setup.custom[10] = 0;
    setup.custom[11] = 65;
    // The ESC side starts at rotation 0, so an applied rotation shows up as 1.
    setup.rotation = 1;

    // skipped lists the item numbers ApplySetup must pass over, in order; rotation tells whether
    // the setup's rotation is expected to be taken.
    struct Case {
        const char* name;
        std::function<void(komba::Setup&)> setupSide;  // how the setup differs
        std::function<void(EscSettings&)> esc;  // how the ESC differs
        std::vector<int> skipped;
        bool rotation;
    };
    // A generic lambda that does nothing, so it fits both the setup-side and the ESC-side
    // std::function.
    const auto none = [](auto&) {};
    const Case kCases[] = {
        {"same counts", none, none, {}, true},
        {"turbo slope has more options", none, [](EscSettings& s) { s.optionCount[10] = 8; },
         {10}, true},
        {"the ESC lacks drag brake", none, [](EscSettings& s) { s.optionCount[6] = 0; }, {6},
         true},
        {"the setup lacks turbo delay",
         [](komba::Setup& s) {
             // A count of 0 marks the item as missing from the setup, so its option is zeroed with
             // it.
             s.optionCount[13] = 0;
             s.options[13] = 0;
         },
         none, {13}, true},
        // Every ESC turns both ways: a setup read from a file carries no rotation
        // count, and its CW or CCW is taken all the same.
        {"rotation counts differ", none, [](EscSettings& s) { s.rotationOptionCount = 3; }, {},
         true},
        {"the setup's rotation is no direction",
         [](komba::Setup& s) { s.rotation = 4; }, none, {}, false},
    };
    // Each case starts from fresh copies of the setup and the record, so one case's changes never
    // reach the next.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        komba::Setup from = setup;
        c.setupSide(from);
        komba::Setup escSide = SampleSetup("esc");
        escSide.rotation = 0;
        EscSettings s = RecordOf(escSide);
        s.dialPosition.fill(3);  // a dial moved before
        c.esc(s);
        // A copy taken before the apply, so skipped items can be shown to keep every value they
        // had.
        const EscSettings before = s;
        const std::vector<int>& skipped = c.skipped;

        const ApplyReport report = ApplySetup(from, s);
        EXPECT_EQ(skipped, report.skipped);
        EXPECT_EQ(c.rotation, report.rotationApplied);
        // Every item that is not skipped is listed as applied; one skipped item leaves
        // kParameterCount - 1 of them.
        EXPECT_EQ(static_cast<size_t>(kParameterCount) - skipped.size(), report.applied.size());
        // Item numbers run from 1 to kParameterCount inclusive, matching how the arrays are
        // indexed here.
        for (int n = 1; n <= kParameterCount; ++n) {
            const bool wasSkipped =
                std::find(skipped.begin(), skipped.end(), n) != skipped.end();
            if (wasSkipped) {
                EXPECT_EQ(before.edited[n], s.edited[n]) << n;
                // A skipped item keeps the dial at 3, while an applied one has it reset to 0.
                EXPECT_EQ(3, s.dialPosition[n]) << n;
                EXPECT_FALSE(s.changed[n]) << n;
            } else {
                EXPECT_EQ(from.options[n], s.edited[n]) << n;
                EXPECT_TRUE(s.changed[n]) << n;
                EXPECT_EQ(0, s.dialPosition[n]) << "the dial follows the value";
            }
            // Applying writes only to edited and changed; current, the ESC's own account, is never
            // touched.
            EXPECT_EQ(before.current[n], s.current[n]) << "the ESC's values stay";
        }
        EXPECT_EQ(c.rotation ? 1 : 0, s.rotation);
        // Every case applies at least some items, so each one leaves the record unsaved with
        // changes still to send.
        EXPECT_TRUE(s.unsaved);
        EXPECT_TRUE(s.HasUnsentChanges());
        // The custom value comes along with its item.
        if (s.optionCount[5] == 12) {
            EXPECT_TRUE(s.IsCustom(5));
            EXPECT_EQ(65, s.CustomValue(5));
        }
        // The custom value arrives as an edit only; the held custom bytes stay as they were read.
        EXPECT_EQ(before.heldCustom, s.heldCustom);
    }
}

TEST(ApplySetup, RefusesAnOptionOutsideTheCount) {
    komba::Setup setup = SampleSetup("odd");
    // Option 5 lies above the count of 4 for this item; option 0 in the next line is reported the
    // same way.
    setup.options[1] = 5;  // running mode has 4
    setup.options[2] = 0;
    EscSettings s = RecordOf(SampleSetup("esc"));
    const ApplyReport report = ApplySetup(setup, s);
    // The counts match: these are values the setup cannot name, not another kind of ESC.
    EXPECT_TRUE(report.skipped.empty());
    // Such values are listed under unknown, in item order, and neither item is marked changed.
    EXPECT_EQ((std::vector<int>{1, 2}), report.unknown);
    EXPECT_FALSE(s.changed[1]);
    EXPECT_FALSE(s.changed[2]);
}

TEST(CompareSetups, ListsTheItemsThatDifferWithTheirTexts) {
    const komba::Setup base = SampleSetup("base");
    struct Case {
        const char* name;
        std::function<void(komba::Setup&)> change;
        // Each expected difference gives the item number, its label and the text for the left and
        // the right setup.
        std::vector<SetupDifference> want;
    };
    const Case kCases[] = {
        {"equal", [](komba::Setup&) {}, {}},
        {"an option",
         [](komba::Setup& s) { s.options[9] = 1; },
         {{9, "OverHeat Protection", "Disable", "Enable '95 C Cut off'"}}},
        {"a custom value only",
         [](komba::Setup& s) {
             s.options[5] = 12;
             s.custom[10] = 0;
             s.custom[11] = 40;
         },
         {{5, "Brake Strength", "50%", "Custom: 40%"}}},
        {"the rotation", [](komba::Setup& s) { s.rotation = 0; }, {{0, "Motor Rotation", "CCW", "CW"}}},
        {"an item the other lacks",
         [](komba::Setup& s) {
             s.optionCount[13] = 0;
             s.options[13] = 0;
         },
         {{13, "Turbo Delay", "0.4s", "-"}}},
        {"an option without words", [](komba::Setup& s) { s.options[14] = 0; },
         {{14, "Initial Brake", "40%", "-"}}},
        {"a custom value not in use", [](komba::Setup& s) { s.custom[11] = 1; }, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        komba::Setup right = base;
        c.change(right);
        const std::vector<SetupDifference> got = CompareSetups(base, right);
        // ASSERT stops the case when the sizes disagree, so the loop below never indexes past
        // either list.
        ASSERT_EQ(c.want.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.want[i].number, got[i].number);
            EXPECT_EQ(c.want[i].label, got[i].label);
            EXPECT_EQ(c.want[i].left, got[i].left);
            EXPECT_EQ(c.want[i].right, got[i].right);
        }
    }
}

TEST(CompareSetups, TwoCustomValuesThatDifferAreADifference) {
    komba::Setup left = SampleSetup("l");
    left.options[5] = 12;
    komba::Setup right = left;
    // The cast wraps 255 around to 0, so the value still differs from the left one.
    right.custom[11] = static_cast<uint8_t>(left.custom[11] + 1);
    const auto got = CompareSetups(left, right);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(5, got[0].number);
    EXPECT_NE(got[0].left, got[0].right);
}

}  // namespace
}  // namespace komba
