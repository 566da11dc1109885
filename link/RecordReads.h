#pragma once
// The reads that fill the settings record: the monitor's identification of a
// newly attached ESC, the read command, and the check after a flash. Every
// reply is read until it counts (complete and the same twice in a row;
// bounded), and the record is filled only from replies that counted, so a
// damaged line never puts values into it that the ESC does not hold. Unusual
// values that read the same twice are the ESC's own and are decoded as such.
#include "link/EscLink.h"
#include "link/ReplyReader.h"

namespace komba {

// Which sequence of commands runs: they differ in order and reply lengths.
enum class RecordRead { Identification, ReadCommand };

// Fetches every reply of the sequence into link.replies. Nothing is decoded; the live values (temperature, voltage) are fetched and shown as the
// sequence reaches them. Empty problems: DecodeRecord may run.
ReplyProblems FetchRecord(EscLink& link, RecordRead kind);
// Fills the settings record from the fetched replies.
void DecodeRecord(EscLink& link);

// Temperature (217) or voltage (219) into a 2-byte reply: like every value
// shown as the ESC's, it counts when two readings agree.
ReplyFault ReadLiveValue(EscChannel& channel, uint8_t command, uint8_t* reply);

// The model replies (firmware name and profile, factory defaults, option counts
// shown at once, custom defaults and identifiers) and the two firmware checksum
// words; the check after a flash uses them. Each group is decoded only when all
// of its replies counted.
ReplyProblems ReadModelReplies(EscLink& link);
// The custom values the ESC holds now, into `held` (its custom bytes only);
// the send checks with it what the dump cannot show.
ReplyFault ReadCustomValues(EscLink& link, EscSettings& held);
// The settings dump (216) as the ESC holds it now, into `reply17`.
ReplyFault ReadSettingsDump(EscLink& link, uint8_t* reply17);
ReplyProblems ReadChecksums(EscLink& link);

}  // namespace komba
