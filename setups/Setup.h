#pragma once
// A setup: the fourteen options, their custom values and the motor rotation of
// one ESC, with the identity and option counts they were read with, so that a
// setup taken from one firmware is never applied blindly to another.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/SnapshotKeeper.h"  // WriteReason
#include "settings/EscSettings.h"

namespace komba {

// Fetched setups come from a followed feed: read-only, replaced by the next
// fetch, and never taken for one of the user's own.
enum class SetupKind { Saved, Automatic, Fetched };

// Which of the record's values a setup takes: those the ESC holds (`current`)
// or those the panel shows, unsent edits included (`edited`).
enum class SetupValues { Held, Shown };

struct EscIdentity {
    std::string model;         // the version text, e.g. the ESC model's name
    std::string firmwareName;  // the 218 reply
    int productId = 0;
    int lotId1 = 0;
    int lotId2 = 0;
};

// The ESC's factory defaults as it reported them when the setup was taken (a
// defaults load puts these options and rotation back). A sheet marks the items
// that differ from them. Setups kept before komba stored them, and files
// without them, do not know them: nothing can then be said to differ.
struct FactoryDefaults {
    bool known = false;
    ParamArray options{};              // index 0 unused
    std::array<uint8_t, 12> custom{};  // in the order of EscSettings::customDefault
    int rotation = 0;                  // 0 CW, 1 CCW
};

struct Setup {
    int64_t id = 0;  // the store's row id; 0 before it is stored
    std::string name;
    std::string note;
    SetupKind kind = SetupKind::Saved;
    std::string when;  // local time, "YYYY-MM-DD HH:MM:SS"
    EscIdentity esc;
    ParamArray options{};      // option numbers 1..count, index 0 unused
    ParamArray optionCount{};  // the counts the options were read with
    std::array<uint8_t, 14> custom{};  // in the order of EscSettings::custom
    int rotation = 0;                  // 0 CW, 1 CCW
    int rotationOptionCount = 0;
    FactoryDefaults defaults;
    // A fetched setup's feed: its row id in the store and the name the user
    // follows it by; 0 and empty for the user's own.
    int64_t feedId = 0;
    std::string source;
};

// A setup of the record's values (identity, counts, custom bytes and rotation
// always from the ESC's side of the record; the factory defaults when the
// record holds them).
Setup SetupFromSettings(const EscSettings& s, SetupValues which);

// A record that shows the setup as the ESC would: current = edited = options,
// so the value texts, the tables and the JSON of a read serve a setup as well.
// The factory defaults are filled in when the setup knows them.
EscSettings SettingsOfSetup(const Setup& setup);

struct ApplyReport {
    std::vector<int> applied;  // parameter numbers taken as unsent changes
    std::vector<int> skipped;  // option counts differ from the ESC's: left as they were
    // The setup holds no value komba knows for them (it was taken from an ESC
    // that reported an unknown code): left as the ESC has them.
    std::vector<int> unknown;
    bool rotationApplied = false;
};

// Takes the setup's values into the record as unsent changes (edited values,
// custom values, changed marks, unsaved; dial positions cleared so the dial
// follows the value). The rotation is taken when it is clockwise or
// counter-clockwise. An item whose option count differs from
// the ESC's is left alone and listed in `skipped`; one whose option is outside
// that count, in `unknown`.
ApplyReport ApplySetup(const Setup& setup, EscSettings& s);

struct SetupDifference {
    int number = 0;  // parameter 1..14; 0 for the motor rotation
    std::string label;
    std::string left;   // the value as text
    std::string right;
};

// The items whose values differ, both values as the panel words them.
std::vector<SetupDifference> CompareSetups(const Setup& left, const Setup& right);

}  // namespace komba
