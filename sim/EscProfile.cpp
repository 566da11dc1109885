/*
 * Compares two simulator profiles field by field and provides the default profile. DefaultProfile
 * is a value-initialised EscProfile, so it carries exactly the member defaults set in the header.
 */
#include "sim/EscProfile.h"

namespace komba::sim {

bool operator==(const EscProfile& a, const EscProfile& b) {
    // Every field takes part. The two-byte checksum arrays are compared element by element,
    // because == on built-in arrays would compare their addresses. A new field must be added here,
    // or profiles differing only in it compare equal.
    return a.version == b.version && a.firmware == b.firmware && a.productId == b.productId &&
           a.identityName == b.identityName &&
           a.lotId1 == b.lotId1 && a.lotId2 == b.lotId2 && a.checksum1[0] == b.checksum1[0] &&
           a.checksum1[1] == b.checksum1[1] && a.checksum2[0] == b.checksum2[0] &&
           a.checksum2[1] == b.checksum2[1] && a.checksum1Echo == b.checksum1Echo &&
           a.checksum2Echo == b.checksum2Echo && a.checksum1Mark == b.checksum1Mark &&
           a.checksum2Mark == b.checksum2Mark && a.replyLead == b.replyLead &&
           a.cardData == b.cardData && a.temperature == b.temperature &&
           a.voltage == b.voltage && a.state == b.state && a.card == b.card &&
           a.hasCustom == b.hasCustom && a.settings == b.settings && a.defaults == b.defaults &&
           a.counts == b.counts && a.custom == b.custom && a.customDefault == b.customDefault;
}

EscProfile DefaultProfile() { return EscProfile{}; }

}  // namespace komba::sim
