/*
 * Checks raw reply buffers before anything is decoded, reading fixed byte positions taken from the
 * parameter catalogue. The single-reply checks test that text bytes are printable or zero, that no
 * 211 option count exceeds FullOptionCount, and that the checksum mark is set. The cross-reply
 * checks hold the 216 dump and the 245 custom values against the counts from the same ESC's 211
 * reply.
 */
#include "settings/ReplyRanges.h"

#include "settings/EscSettings.h"
#include "settings/ParameterCatalogue.h"

namespace komba {

namespace {

// The cut-off leaves codeMax at 0, so codeMax + 1 would give one option; its count is fixed here
// instead.
constexpr int kCutoffParameter = 2;
constexpr int kCutoffOptions = 6;
constexpr int kVersionTextBytes = 13;  // 215: bytes 1..13
constexpr int kNameTextBytes = 10;     // 218: bytes 1..10
constexpr uint8_t kChecksumMark = 1;

// Zero bytes pass as padding; any other byte outside 32..126 fails the whole text.
bool Readable(const uint8_t* text, int count) {
    for (int i = 0; i < count; ++i) {
        const uint8_t c = text[i];
        if (c != 0 && (c < 32 || c > 126)) return false;
    }
    return true;
}

// The 211 reply keeps each parameter's option count at the byte where the 216 dump keeps its code.
int CountOf(const uint8_t* reply211, const ParameterInfo& p) { return reply211[p.dumpByte]; }

// Position of a custom value's first byte in the 245 reply: the two 8-bit values
// sit in bytes 2 and 3, the 16-bit ones where the record keeps them.
int CustomReplyByte(const ParameterInfo& p) {
    if (p.customOffset == 0) return 2;
    if (p.customOffset == 2) return 3;
    return p.customOffset;
}

}  // namespace

int FullOptionCount(int n) {
    const ParameterInfo* p = FindParameter(n);
    if (p == nullptr) return 0;
    // For example, codeMax 8 gives nine options.
    return n == kCutoffParameter ? kCutoffOptions : p->codeMax + 1;
}

bool VersionReplyReadable(const uint8_t* reply215) {
    return Readable(reply215 + 1, kVersionTextBytes);
}

bool NameReplyReadable(const uint8_t* reply218) { return Readable(reply218 + 1, kNameTextBytes); }

bool OptionCountsPossible(const uint8_t* reply211) {
    for (int n = 1; n <= kParameterCount; ++n) {
        if (CountOf(reply211, *FindParameter(n)) > FullOptionCount(n)) return false;
    }
    return true;
}

bool ChecksumReplyMarked(const uint8_t* reply) { return reply[3] == kChecksumMark; }

std::vector<std::string> SettingsOutsideCounts(const uint8_t* reply216, const uint8_t* reply211) {
    std::vector<std::string> outside;
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo& p = *FindParameter(n);
        const int count = CountOf(reply211, p);
        if (count == 0) continue;
        // An unknown code decodes to 0 and is reported, as is an option above the count, e.g.
        // option 7 on an ESC offering 5.
        const int option = SettingsOption(n, reply216[p.dumpByte]);
        if (option < 1 || option > count) outside.push_back(p.label);
    }
    return outside;
}

std::vector<std::string> CustomOutsideRanges(const uint8_t* reply245, const uint8_t* reply211) {
    std::vector<std::string> outside;
    if (reply245[1] == 0) return outside;  // the ESC has no custom values
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo& p = *FindParameter(n);
        const CustomEditorRange* range = FindCustomEditor(n);
        // Only a parameter whose 211 count equals its customCount has its custom option on this
        // ESC, so only then is its value checked.
        if (range == nullptr || p.customCount == 0 || CountOf(reply211, p) != p.customCount) {
            continue;
        }
        const int at = CustomReplyByte(p);
        // Two-byte values are high byte first: bytes 1 and 44 give 300.
        const int v = p.custom16 ? reply245[at] * 256 + reply245[at + 1] : reply245[at];
        if (v != 0 && (v < range->first || v > range->last)) outside.push_back(p.label);
    }
    return outside;
}

}  // namespace komba
