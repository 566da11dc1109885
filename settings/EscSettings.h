#pragma once
// The settings record of the attached ESC: the fourteen parameters as the ESC
// reported them, as the user edited them, the factory defaults, the option counts,
// the custom values and the identification texts. Arrays are indexed by parameter
// number 1..14; index 0 is unused so that numbers read the same everywhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace komba {

constexpr int kParameterCount = 14;

using ParamArray = std::array<int, kParameterCount + 1>;
using ParamFlags = std::array<bool, kParameterCount + 1>;

// Reply buffer sizes of the ESC commands that fill the record.
constexpr size_t kDumpReplyLength = 17;     // 216, 210, 211, 212
constexpr size_t kCustomReplyLength = 15;   // 245
constexpr size_t kVersionReplyLength = 15;  // 215
constexpr size_t kNameReplyLength = 13;     // 218
constexpr size_t kChecksumReplyLength = 4;  // 208, 209

// Second checksum texts (209) with a meaning of their own. The "cc4d" hardware
// may also take "p-" images and, in internal mode, change its model; "ccc1" is
// the Vizov Uvor Race hardware, which is identified but never programmed here.
inline constexpr char kModelChangeChecksum[] = "cc4d";
inline constexpr char kRaceChecksum[] = "ccc1";

// Firmware profile numbers, chosen by the firmware name (218) and the race
// checksum; the window lays itself out and picks its pictures by them.
constexpr int kProfileNone = 0;
constexpr int kProfileMod1 = 1;
constexpr int kProfileDrift = 2;  // "DRI": the drift switch is offered
constexpr int kProfileStock0 = 3;
constexpr int kProfileMod2 = 4;
constexpr int kProfileMod0 = 5;
constexpr int kProfileStock1 = 6;  // "STO1": its own button pictures and dial steps
constexpr int kProfileRock = 7;
// "SCR0" or the race checksum outside internal mode: identified, but the
// settings view is never shown.
constexpr int kProfileNotProgrammable = 9;
// The race hardware in internal mode takes the stock profile.
constexpr int kProfileRaceInternal = kProfileStock0;

class EscSettings {
public:
    ParamArray current{};
    ParamArray edited{};
    ParamArray defaults{};
    ParamArray optionCount{};
    ParamArray dialPosition{};
    ParamFlags changed{};
    bool unsaved = false;
    // The defaults were taken as unsent changes: the next send is a defaults load.
    bool defaultsAdopted = false;

    int rotation = 0;  // 0 CW, 1 CCW, 4 unrecognised
    // The rotation and custom values the ESC itself holds: `rotation` and `custom`
    // are edited in place, so these keep what was last read from the ESC or
    // confirmed written to it (a snapshot before a write takes them).
    int heldRotation = 0;
    std::array<uint8_t, 14> heldCustom{};
    // The ESC reported custom values of its own (byte 1 of its 245 reply); without
    // them heldCustom is all zeros and says nothing about what the user had.
    bool heldCustomReported = false;
    // The settings dump's bytes as the ESC last reported them (or had them
    // confirmed written), by dump position: an item the record cannot name (an
    // unknown code) is written back with exactly this code, so a send never
    // changes what nobody chose.
    std::array<uint8_t, 17> heldCodes{};
    std::string rotationText;
    int rotationDefault = 0;
    int rotationOptionCount = 0;

    int extra8 = 0;         // byte 8 of the settings dump; neither shown nor written
    int extra8Default = 0;  // byte 8 of the defaults dump

    // Custom values in the order of the 245 reply: initial brake (value, second
    // byte), neutral range (value, second byte), boost start RPM, turbo timing,
    // boost timing, brake strength, drag brake (high, low each).
    std::array<uint8_t, 14> custom{};
    // Default custom pairs from 212 bytes 1..12: initial brake, boost start RPM,
    // turbo timing, boost timing, brake strength, drag brake.
    std::array<uint8_t, 12> customDefault{};
    // 212 bytes 1..15 as received.
    std::array<uint8_t, 15> identifiers{};
    uint8_t productId = 0;
    uint8_t lotId1 = 0;
    uint8_t lotId2 = 0;
    uint8_t productIdHigh = 0;
    uint8_t productIdLow = 0;

    std::string versionText;
    std::string firmwareName;
    int profile = kProfileNone;  // one of the kProfile numbers
    int versionMarker = 0;  // 35 or 0
    std::string checksum1Text;
    std::string checksum2Text;
    std::string temperatureText;
    std::string voltageText;

    // Decoders of the command replies. Each reads a buffer of at least the reply
    // length of its command (bytes that did not arrive are whatever the caller's
    // zero-filled buffer held).
    void DecodeSettings(const uint8_t* reply216);        // current, rotation, extra8
    void DecodeDefaults(const uint8_t* reply210);        // defaults, rotationDefault
    void DecodeOptionCounts(const uint8_t* reply211);    // optionCount, rotationOptionCount
    void DecodeCustom(const uint8_t* reply245);          // custom
    void DecodeCustomDefaults(const uint8_t* reply212);  // customDefault, ids
    void DecodeVersionMarker(const uint8_t* reply215);   // versionMarker only
    void DecodeVersionText(const uint8_t* reply215);     // versionText; a 0 byte ends it
    void DecodeFirmwareName(const uint8_t* reply218, bool internalMode);  // name, profile
    // 208 or 209: true and the text stored when the reply is valid; "ccc1" from
    // 209 sets the profile to 3 in internal mode and 9 otherwise.
    bool DecodeChecksum(uint8_t command, const uint8_t* reply, bool internalMode);

    void AdoptCurrent();
    void AdoptDefaults();
    void ToggleRotation();
    // The custom editor's choice, e.g. "55%", " 7%", "20Deg", "7000RPM". Text that is
    // not a number in the editor's range leaves the record unchanged.
    void SetCustomFromText(int n, const std::string& text);
    // As SetCustomFromText; false when the text was refused.
    bool ApplyCustomText(int n, const std::string& text);
    void ResetCustom(int n);
    // CUSTOM pressed on an item: its custom option again, with the custom value it
    // had (the one the ESC holds, or the one chosen since) rather than the factory
    // default, which only an item without a value of its own takes (ResetCustom).
    void ReturnToCustom(int n);
    void ClearEditMarks();  // changed flags, dial positions and unsaved
    // Values changed here and not sent to the ESC: a changed mark or the unsaved flag.
    bool HasUnsentChanges() const;

    // True when parameter n has a custom rule, its count is the full count and its
    // edited option is the custom option.
    bool IsCustom(int n) const;
    // The custom value v of parameter n (high*256+low, or the single byte).
    int CustomValue(int n) const;
    // The two custom bytes sent in the 4-byte write frame of parameter n.
    std::array<uint8_t, 2> CustomBytes(int n) const;
    // The first parameter whose custom value would be sent and is neither what
    // the ESC holds (heldCustom) nor a value the custom editor offers; 0 when
    // none. Whatever the values came from (the panel, the command line, a file,
    // a setup), a send writes only values the ESC offers or already has.
    int CustomTheEscCannotTake() const;
    // True when the edited option of parameter n is not one this ESC offers (an
    // unknown code, or an option beyond its count): the send then writes back
    // the code the ESC holds instead of inventing one.
    bool KeepsEscCode(int n) const;
    // The option code written for parameter n: edited - 1 (at least 0), the
    // character code for the voltage cut-off, or the ESC's own code when
    // KeepsEscCode(n).
    uint8_t WriteCode(int n) const;
    // The same for the motor rotation: 0 or 1, or the ESC's own byte while the
    // rotation is one it reported and the record does not know.
    bool KeepsEscRotation() const;
    uint8_t RotationWriteCode() const;
};

// Rotation text for a rotation value: "CW", "CCW" or "".
std::string RotationText(int rotation);

}  // namespace komba
