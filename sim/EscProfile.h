#pragma once
// What the simulated ESC stores and reports: identification, live values, the
// three settings dumps, the custom values and the poll state. Tests build one
// from DefaultProfile() or from a profile file and hand it to EscSimulator.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace komba::sim {

enum class EscState { Ready, Waiting, Busy };  // poll status 213, 214, 209
enum class CardKind { None, Led, Lcd };        // poll status 9; 21 idle / 7 programming
// How a program card answers the two data bytes after each 207: with the byte
// (and five zeros after the second), with its status byte 9 ({9}, then 9 and five
// zeros), or not at all. The host may not rely on any of them.
enum class CardData { Echo, Status, Quiet };

// The checksum words' byte 0 as the ESC sends it when it echoes the command.
constexpr uint8_t kChecksum1Command = 208;
constexpr uint8_t kChecksum2Command = 209;

struct EscProfile {
    std::string version = "V4.1-0";  // 215 text, bytes 1..13, space padded
    std::string firmware = "MOD1";   // 218 name, bytes 1..10, space padded
    uint8_t productId = 0xD8;        // Solvanta family, variant R
    std::string identityName = "Solvanta";  // model name stored by 242, 8 characters
    uint8_t lotId1 = 0x12;
    uint8_t lotId2 = 0x34;
    uint8_t checksum1[2] = {0x5a, 0x3c};  // 208 reply bytes 1, 2
    uint8_t checksum2[2] = {0x05, 0x1a};  // 209 reply bytes 1, 2
    // Byte 0 and byte 3 of the 208 / 209 replies: a word counts only when byte 0
    // echoes the command and byte 3 is 1, so other values mark it invalid.
    uint8_t checksum1Echo = kChecksum1Command;
    uint8_t checksum2Echo = kChecksum2Command;
    uint8_t checksum1Mark = 1;
    uint8_t checksum2Mark = 1;
    // Byte 0 of every other reply of the running firmware; unset: the command
    // code. Nothing may be read from it, so a firmware is free to send anything.
    std::optional<uint8_t> replyLead;
    CardData cardData = CardData::Echo;
    uint8_t temperature = 25;             // 217, degrees Celsius
    uint8_t voltage = 74;                 // 219, tenths of a volt
    EscState state = EscState::Ready;
    CardKind card = CardKind::None;
    bool hasCustom = true;  // 245 byte 1

    // Dumps by byte position 1..16 (index 0 unused): 216, 210, 211. The current
    // settings differ from the defaults in cut-off, running mode, brake strength
    // (custom), rotation (CCW) and boost start RPM (custom).
    std::array<uint8_t, 17> settings = {0, 44, 0, 1, 11, 0, 3, 4, 0, 4, 0, 2, 1, 0, 0, 8, 3};
    std::array<uint8_t, 17> defaults = {0, 42, 0, 0, 4, 0, 3, 4, 0, 4, 0, 2, 0, 0, 0, 2, 3};
    std::array<uint8_t, 17> counts = {0, 6, 9, 4, 12, 10, 9, 9, 0, 9, 2, 7, 3, 9, 10, 9, 7};
    // Custom values in host order [b2, second, b3, second, b4 .. b13] of the 245
    // reply; the two "second" bytes are what the last 4-byte write carried after
    // the 8-bit value and never appear in a reply.
    std::array<uint8_t, 14> custom = {20, 0, 6, 0, 0x0F, 0xA0, 0, 15, 0, 60, 0, 75, 0, 10};
    // 212 bytes 1..12: pairs for initial brake, boost start RPM, turbo timing,
    // boost timing, brake strength, drag brake.
    std::array<uint8_t, 12> customDefault = {10, 0, 0x0B, 0xB8, 0, 10, 0, 50, 0, 100, 0, 5};
};

bool operator==(const EscProfile& a, const EscProfile& b);
inline bool operator!=(const EscProfile& a, const EscProfile& b) { return !(a == b); }

// A full-featured ESC: every custom option present. Equal to EscProfile{}.
EscProfile DefaultProfile();

}  // namespace komba::sim
