/*
 * Decodes the ESC's command replies into an EscSettings record, edits that record and works out
 * the codes a send writes. The decoders fill the reported state: current options, defaults, option
 * counts, custom values, the held snapshots, the identification texts and the profile.
 * AdoptCurrent or AdoptDefaults then copy that state into `edited`, and each edit sets changed
 * marks or `unsaved` until ClearEditMarks clears them. WriteCode and RotationWriteCode fall back
 * to heldCodes for anything the ESC does not offer, so a settings reply must be decoded before
 * them. Options are numbered one above the ESC's code, and 0 marks an unknown code.
 */
#include "settings/EscSettings.h"

#include <algorithm>
#include <cstring>

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

constexpr uint8_t kSpace = ' ';
constexpr uint8_t kDash = '-';
constexpr int kMarkerDashZero = 35;

constexpr char kUnprintable = '?';

// Reply text ends at the first 0 byte, as a C string would; spaces are padding
// the ESC puts between fields. A byte that is no printable character is shown
// as '?': the ESC's text is shown as it came, but never as control codes or
// half a UTF-8 sequence on a terminal, in a file or on the panel.
std::string TextWithoutSpaces(const uint8_t* first, size_t count) {
    std::string text;
    // The loop stops at the first 0 byte or after `count` bytes, whichever comes first.
    for (size_t i = 0; i < count && first[i] != 0; ++i) {
        const uint8_t c = first[i];
        if (c == kSpace) continue;
        // Bytes 33 to 126 are kept. Control codes and bytes from 127 up become '?'.
        text += c > kSpace && c < 127 ? static_cast<char>(c) : kUnprintable;
    }
    return text;
}

// Compares exactly strlen(prefix) bytes and pays no heed to a 0 byte in `bytes`.
bool HasPrefix(const uint8_t* bytes, const char* prefix) {
    return std::memcmp(bytes, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

std::string RotationText(int rotation) {
    if (rotation == 0) return "CW";
    if (rotation == 1) return "CCW";
    return "";
}

void EscSettings::DecodeSettings(const uint8_t* reply216) {
    // All 17 dump bytes are copied, so WriteCode can return any held code by its dump position.
    std::copy(reply216, reply216 + heldCodes.size(), heldCodes.begin());
    for (int n = 1; n <= kParameterCount; ++n) {
        // Each parameter reads its own dump byte. A code outside the catalogue's range decodes to
        // option 0.
        current[n] = SettingsOption(n, reply216[FindParameter(n)->dumpByte]);
    }
    const uint8_t rotationCode = reply216[kRotationDumpByte];
    // Codes 0 and 1 are CW and CCW. Any other code becomes 4, so KeepsEscRotation sends the held
    // byte back.
    rotation = rotationCode <= 1 ? rotationCode : 4;
    heldRotation = rotation;
    rotationText = RotationText(rotation);
    const uint8_t extra = reply216[kExtra8DumpByte];
    // Bytes 0 to 8 are stored plus one (3 gives 4), and any larger byte gives 0.
    extra8 = extra <= 8 ? extra + 1 : 0;
}

void EscSettings::DecodeDefaults(const uint8_t* reply210) {
    for (int n = 1; n <= kParameterCount; ++n) {
        defaults[n] = DefaultOption(n, reply210[FindParameter(n)->dumpByte]);
    }
    // Every code other than 1 defaults to CW.
    rotationDefault = reply210[kRotationDumpByte] == 1 ? 1 : 0;
    const uint8_t extra = reply210[kExtra8DumpByte];
    // Unlike DecodeSettings, a byte above 8 gives 1 here, not 0.
    extra8Default = extra <= 8 ? extra + 1 : 1;
}

void EscSettings::DecodeOptionCounts(const uint8_t* reply211) {
    for (int n = 1; n <= kParameterCount; ++n) {
        optionCount[n] = reply211[FindParameter(n)->dumpByte];
    }
    rotationOptionCount = reply211[kRotationDumpByte];
}

void EscSettings::DecodeCustom(const uint8_t* reply245) {
    custom.fill(0);
    // Custom bytes 1 and 3 are never taken from the reply, so they stay zero.
    if (reply245[1] != 0) {  // else the ESC has no custom values
        custom[0] = reply245[2];
        custom[2] = reply245[3];
        std::copy(reply245 + 4, reply245 + 14, custom.begin() + 4);
    }
    // These are taken after the fill. An ESC without custom values therefore leaves heldCustom all
    // zeros, and ReturnToCustom then relies on heldCustomReported.
    heldCustom = custom;
    heldCustomReported = reply245[1] != 0;
}

void EscSettings::DecodeCustomDefaults(const uint8_t* reply212) {
    std::copy(reply212 + 1, reply212 + 1 + customDefault.size(), customDefault.begin());
    // Both copies start at byte 1. customDefault gets bytes 1 to 12, and identifiers gets the
    // overlapping bytes 1 to 15.
    std::copy(reply212 + 1, reply212 + 1 + identifiers.size(), identifiers.begin());
    productId = reply212[13];
    lotId1 = reply212[14];
    lotId2 = reply212[15];
    // For example, productId 0x5A gives high 5 and low 10.
    productIdHigh = static_cast<uint8_t>(productId >> 4);
    productIdLow = static_cast<uint8_t>(productId & 0x0F);
}

void EscSettings::DecodeVersionMarker(const uint8_t* reply215) {
    for (size_t i = 0; i < kVersionReplyLength; ++i) {
        // Every dash is tested, so the last dash decides: 35 when '0' follows it, 0 otherwise. A
        // reply with no dash leaves versionMarker as it was.
        if (reply215[i] != kDash) continue;
        // A dash in the last byte has nothing after it inside the reply.
        const bool zeroFollows = i + 1 < kVersionReplyLength && reply215[i + 1] == '0';
        versionMarker = zeroFollows ? kMarkerDashZero : 0;
    }
}

void EscSettings::DecodeVersionText(const uint8_t* reply215) {
    // Byte 0 is skipped, and the text is taken from bytes 1 to 13.
    versionText = TextWithoutSpaces(reply215 + 1, 13);
}

void EscSettings::DecodeFirmwareName(const uint8_t* reply218, bool internalMode) {
    firmwareName = TextWithoutSpaces(reply218 + 1, 10);
    const uint8_t* name = reply218 + 1;
    // The prefixes are matched on the raw bytes. A name that matches none leaves profile
    // unchanged.
    if (HasPrefix(name, "DRI")) {
        profile = kProfileDrift;
    } else if (HasPrefix(name, "ROCK")) {
        profile = kProfileRock;
    } else if (HasPrefix(name, "MOD0")) {
        profile = kProfileMod0;
    } else if (HasPrefix(name, "MOD1")) {
        profile = kProfileMod1;
    } else if (HasPrefix(name, "MOD2")) {
        profile = kProfileMod2;
    } else if (HasPrefix(name, "STO0")) {
        profile = kProfileStock0;
    } else if (HasPrefix(name, "STO1")) {
        profile = kProfileStock1;
    } else if (HasPrefix(name, "SCR0")) {
        profile = internalMode ? kProfileRaceInternal : kProfileNotProgrammable;
    }
}

bool EscSettings::DecodeChecksum(uint8_t command, const uint8_t* reply, bool internalMode) {
    if (command != 208 && command != 209) return false;
    // A valid reply echoes its command in byte 0 and carries 1 in byte 3. Its text comes from
    // bytes 1 and 2.
    if (reply[0] != command || reply[3] != 1) return false;
    const std::string text = ChecksumText(reply[1], reply[2]);
    if (command == 208) {
        checksum1Text = text;
        return true;
    }
    checksum2Text = text;
    // Only a 209 reply can change the profile here.
    if (text == kRaceChecksum) {
        profile = internalMode ? kProfileRaceInternal : kProfileNotProgrammable;
    }
    return true;
}

void EscSettings::AdoptCurrent() {
    // Only the parameters are copied, because rotation and custom values are edited in place.
    for (int n = 1; n <= kParameterCount; ++n) edited[n] = current[n];
}

void EscSettings::AdoptDefaults() {
    for (int n = 1; n <= kParameterCount; ++n) {
        edited[n] = defaults[n];
        // Every parameter is marked changed, so the whole set is sent even where a default equals
        // the current value.
        dialPosition[n] = 0;
        changed[n] = true;
    }
    rotation = rotationDefault;
    rotationText = RotationText(rotation);
    unsaved = true;
    defaultsAdopted = true;
}

void EscSettings::ToggleRotation() {
    // Any text other than "CW" becomes CW (0), including the empty text of an unrecognised
    // rotation.
    rotation = rotationText == "CW" ? 1 : 0;
    rotationText = RotationText(rotation);
    unsaved = true;
}

void EscSettings::SetCustomFromText(int n, const std::string& text) { ApplyCustomText(n, text); }

bool EscSettings::ApplyCustomText(int n, const std::string& text) {
    const ParameterInfo* info = FindParameter(n);
    const CustomEditorRange* range = FindCustomEditor(n);
    // A parameter with no custom slot or no editor range refuses any text.
    if (info == nullptr || range == nullptr || info->customOffset < 0) return false;
    int v = 0;
    // Only the range is tested, not the step. For parameter 3, "42%" passes here, and
    // CustomTheEscCannotTake reports it before a send.
    if (!ParseCustomEntry(text, v) || v < range->first || v > range->last) return false;
    const size_t at = static_cast<size_t>(info->customOffset);
    if (info->custom16) {
        // For example, 7000 is stored as 27 and 88, because 27*256+88 = 7000.
        custom[at] = static_cast<uint8_t>(v / 256);
        custom[at + 1] = static_cast<uint8_t>(v % 256);
    } else {
        custom[at] = static_cast<uint8_t>(v);
        // A single-byte value zeroes its second byte.
        custom[at + 1] = 0;
    }
    // Only the changed mark is set; the edited option is left as it was.
    changed[n] = true;
    return true;
}

void EscSettings::ResetCustom(int n) {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr || info->customCount == 0) return;
    // The option becomes the custom option, which is numbered customCount.
    edited[n] = info->customCount;
    dialPosition[n] = 0;
    changed[n] = true;
    if (info->customDefaultPair == 0) return;
    // customDefaultPair counts pairs from 1. For example, pair 4 starts at customDefault byte 6.
    const size_t from = static_cast<size_t>(info->customDefaultPair - 1) * 2;
    const size_t to = static_cast<size_t>(info->customOffset);
    custom[to] = customDefault[from];
    custom[to + 1] = customDefault[from + 1];
}

void EscSettings::ReturnToCustom(int n) {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr || info->customCount == 0) return;
    // An item with no custom bytes has no value to bring back, so it is simply reset.
    if (info->customOffset < 0) {
        ResetCustom(n);
        return;
    }
    const size_t at = static_cast<size_t>(info->customOffset);
    // A dial turn leaves `custom` alone, so it still holds the value the item had:
    // what the user chose since (it differs from the ESC's) or the ESC's own.
    const bool chosen = custom[at] != heldCustom[at] || custom[at + 1] != heldCustom[at + 1];
    // A value that differs from the held one is the user's own, even when the ESC reported none.
    const bool own = chosen || heldCustomReported;
    const CustomEditorRange* range = FindCustomEditor(n);
    const int v = CustomValue(n);
    // A value outside anything the ESC offers is no value to bring back.
    const bool usable = range == nullptr || (v >= range->first && v <= range->last);
    // For example, a held 0 for parameter 12 lies outside 1000 to 15000, so the factory default is
    // taken instead.
    if (!own || !usable) {
        ResetCustom(n);
        return;
    }
    edited[n] = info->customCount;
    dialPosition[n] = 0;
    changed[n] = true;
}

void EscSettings::ClearEditMarks() {
    // Only the edit marks are cleared; edited values and held snapshots stay.
    changed.fill(false);
    dialPosition.fill(0);
    unsaved = false;
    defaultsAdopted = false;
}

bool EscSettings::HasUnsentChanges() const {
    if (unsaved) return true;
    for (int n = 1; n <= kParameterCount; ++n) {
        if (changed[n]) return true;
    }
    return false;
}

bool EscSettings::IsCustom(int n) const {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr || info->customCount == 0) return false;
    // Both the ESC's count and the edited option must equal customCount. An ESC offering fewer
    // options has no custom option here.
    return optionCount[n] == info->customCount && edited[n] == info->customCount;
}

int EscSettings::CustomValue(int n) const {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr || info->customOffset < 0) return 0;
    const size_t at = static_cast<size_t>(info->customOffset);
    if (info->custom16) return custom[at] * 256 + custom[at + 1];
    return custom[at];
}

std::array<uint8_t, 2> EscSettings::CustomBytes(int n) const {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr || info->customOffset < 0) return {0, 0};
    const size_t at = static_cast<size_t>(info->customOffset);
    return {custom[at], custom[at + 1]};
}

int EscSettings::CustomTheEscCannotTake() const {
    for (int n = 1; n <= kParameterCount; ++n) {
        if (!IsCustom(n)) continue;
        const ParameterInfo* info = FindParameter(n);
        const CustomEditorRange* range = FindCustomEditor(n);
        if (range == nullptr || info->customOffset < 0) continue;
        const size_t at = static_cast<size_t>(info->customOffset);
        // The held value is read the same way CustomValue reads the current one.
        const int held = info->custom16 ? heldCustom[at] * 256 + heldCustom[at + 1] : heldCustom[at];
        const int v = CustomValue(n);
        // A value the ESC already holds passes, even when it lies outside the editor's list.
        if (v == held) continue;
        const bool offered =
            v >= range->first && v <= range->last && (v - range->first) % range->step == 0;
        if (!offered) return n;
    }
    return 0;
}

bool EscSettings::KeepsEscCode(int n) const {
    if (n < 1 || n > kParameterCount) return false;
    // A parameter the ESC lacks (count 0) offers nothing to choose from: only
    // an unknown code marks it.
    return edited[n] < 1 || (optionCount[n] > 0 && edited[n] > optionCount[n]);
}

uint8_t EscSettings::WriteCode(int n) const {
    if (n < 1 || n > kParameterCount) return 0;
    // heldCodes is indexed by dump position, so the parameter's dump byte selects its code.
    if (KeepsEscCode(n)) return heldCodes[FindParameter(n)->dumpByte];
    if (n == 2) return CutoffCode(edited[n]);
    // For example, option 4 is written as code 3.
    return static_cast<uint8_t>(edited[n] - 1);
}

bool EscSettings::KeepsEscRotation() const { return rotation != 0 && rotation != 1; }

uint8_t EscSettings::RotationWriteCode() const {
    // A rotation of 4 sends back the held dump byte; 0 or 1 is sent as it is.
    return KeepsEscRotation() ? heldCodes[kRotationDumpByte] : static_cast<uint8_t>(rotation);
}

}  // namespace komba
