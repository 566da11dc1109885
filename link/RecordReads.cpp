#include "link/RecordReads.h"

#include "settings/ValueTexts.h"

namespace komba {

namespace {

// Every reply the record is filled from, or that is shown as the ESC's, must
// read the same twice in a row; what it then holds is decoded, never refused.
constexpr ReplyRequest Confirmed(const char* what, uint8_t command, size_t length, int timeoutMs,
                                 size_t wireLength = 0) {
    return {what, command, length, timeoutMs, wireLength, true};
}

// The monitor gives the version text more time than the read command does.
ReplyRequest VersionRequest(int timeoutMs) {
    return Confirmed("version", cmd::kVersion, kVersionReplyLength, timeoutMs);
}
constexpr ReplyRequest kSettingsRequest =
    Confirmed("settings", cmd::kSettings, kDumpReplyLength, kShortReplyMs);
constexpr ReplyRequest kNameRequest =
    Confirmed("firmware name", cmd::kFirmwareName, kNameReplyLength, kShortReplyMs);
constexpr ReplyRequest kDefaultsRequest =
    Confirmed("factory defaults", cmd::kDefaults, kDumpReplyLength, kShortReplyMs);
constexpr ReplyRequest kCountsRequest =
    Confirmed("option counts", cmd::kOptionCounts, kDumpReplyLength, kShortReplyMs);
constexpr ReplyRequest kIdentifiersRequest =
    Confirmed("identifiers", cmd::kIdentifiers, kDumpReplyLength, kShortReplyMs);
// A checksum word marked valid repeats its command and ends in 1. One the ESC
// marks invalid is asked for again (line damage can make a word look invalid)
// and, when it stays so, taken and then ignored by its decoder.
template <uint8_t kCommand>
bool ChecksumMarkedValid(const uint8_t* reply) {
    return reply[0] == kCommand && reply[3] == 1;
}
template <uint8_t kCommand>
ReplyRequest ChecksumRequest(const char* what) {
    ReplyRequest r = Confirmed(what, kCommand, kChecksumReplyLength, kChecksumReplyMs);
    r.preferred = ChecksumMarkedValid<kCommand>;
    return r;
}
const ReplyRequest kChecksum1Request = ChecksumRequest<cmd::kChecksum1>("firmware checksum 1");
const ReplyRequest kChecksum2Request = ChecksumRequest<cmd::kChecksum2>("firmware checksum 2");
constexpr ReplyRequest kTemperatureRequest =
    Confirmed("temperature", cmd::kTemperature, 2, kShortReplyMs);
constexpr ReplyRequest kVoltageRequest = Confirmed("voltage", cmd::kVoltage, 2, kShortReplyMs);

// The monitor reads the custom values in full, the read command one byte less
// of them (the tail is dropped on the wire).
ReplyRequest CustomRequest(RecordRead kind) {
    const size_t length =
        kind == RecordRead::Identification ? kCustomReplyLength : kCustomReplyLength - 1;
    return Confirmed("custom values", cmd::kCustom, length, kShortReplyMs, kCustomReplyLength);
}

void Fetch(EscLink& link, const ReplyRequest& request, uint8_t* reply, ReplyProblems& problems) {
    if (problems.portLost()) return;
    problems.Add(request.what, ReadReply(link.channel, request, reply));
}

// The model replies into their buffers.
void FetchModel(EscLink& link, ReplyProblems& problems) {
    ReplyBuffers& r = link.replies;
    Fetch(link, kNameRequest, r.name.data(), problems);
    Fetch(link, kDefaultsRequest, r.defaults.data(), problems);
    Fetch(link, kCountsRequest, r.counts.data(), problems);
    Fetch(link, kIdentifiersRequest, r.identifiers.data(), problems);
}

void DecodeModel(EscLink& link) {
    ReplyBuffers& r = link.replies;
    EscSettings& s = link.settings;
    s.DecodeFirmwareName(r.name.data(), link.internalMode);
    s.DecodeDefaults(r.defaults.data());
    s.DecodeOptionCounts(r.counts.data());
    link.host.OptionCountsChanged(s);
    s.DecodeCustomDefaults(r.identifiers.data());
}

void FetchChecksums(EscLink& link, ReplyProblems& problems) {
    ReplyBuffers& r = link.replies;
    Fetch(link, kChecksum1Request, r.checksum1.data(), problems);
    Fetch(link, kChecksum2Request, r.checksum2.data(), problems);
}

void DecodeChecksums(EscLink& link) {
    ReplyBuffers& r = link.replies;
    EscSettings& s = link.settings;
    s.DecodeChecksum(cmd::kChecksum1, r.checksum1.data(), link.internalMode);
    s.DecodeChecksum(cmd::kChecksum2, r.checksum2.data(), link.internalMode);
}

// The live values of the read command: shown as Celsius alone.
void FetchLiveValues(EscLink& link, ReplyProblems& problems) {
    ReplyBuffers& r = link.replies;
    Fetch(link, kTemperatureRequest, r.temperature.data(), problems);
    Fetch(link, kVoltageRequest, r.voltage.data(), problems);
}

}  // namespace

ReplyProblems FetchRecord(EscLink& link, RecordRead kind) {
    ReplyBuffers& r = link.replies;
    ReplyProblems problems;
    const bool identification = kind == RecordRead::Identification;
    const int versionMs = identification ? kVersionMonitorReplyMs : kShortReplyMs;
    if (identification) Fetch(link, VersionRequest(versionMs), r.version.data(), problems);
    Fetch(link, kSettingsRequest, r.settings.data(), problems);
    Fetch(link, CustomRequest(kind), r.custom.data(), problems);
    Fetch(link, VersionRequest(versionMs), r.version.data(), problems);
    FetchModel(link, problems);
    FetchLiveValues(link, problems);
    if (!problems.portLost()) {
        // Shown as soon as they are in, as the panel always did.
        EscSettings& s = link.settings;
        s.temperatureText = identification ? TemperatureMonitorText(r.temperature[1])
                                           : TemperatureReadText(r.temperature[1]);
        s.voltageText = VoltageText(r.voltage[1]);
        link.host.LiveValues(s.temperatureText, s.voltageText);
    }
    FetchChecksums(link, problems);
    if (!problems.portLost()) {
        // The closing command's reply means nothing.
        Exchange(link.channel, cmd::kClose, r.small.data(), 2, kShortReplyMs);
        if (link.channel.Vanished()) problems.Add("closing command", ReplyFault::PortLost);
    }
    return problems;
}

void DecodeRecord(EscLink& link) {
    ReplyBuffers& r = link.replies;
    EscSettings& s = link.settings;
    s.DecodeVersionMarker(r.version.data());
    s.DecodeSettings(r.settings.data());
    s.AdoptCurrent();
    s.DecodeCustom(r.custom.data());
    s.DecodeVersionText(r.version.data());
    DecodeModel(link);
    DecodeChecksums(link);
}

ReplyProblems ReadModelReplies(EscLink& link) {
    ReplyProblems problems;
    FetchModel(link, problems);
    if (problems.empty()) DecodeModel(link);
    return problems;
}

ReplyFault ReadLiveValue(EscChannel& channel, uint8_t command, uint8_t* reply) {
    return ReadReply(channel, command == cmd::kTemperature ? kTemperatureRequest : kVoltageRequest,
                     reply);
}

ReplyFault ReadCustomValues(EscLink& link, EscSettings& held) {
    uint8_t reply[kCustomReplyLength] = {0};
    const ReplyFault fault = ReadReply(link.channel, CustomRequest(RecordRead::ReadCommand), reply);
    if (fault == ReplyFault::None) held.DecodeCustom(reply);
    return fault;
}

ReplyFault ReadSettingsDump(EscLink& link, uint8_t* reply17) {
    return ReadReply(link.channel, kSettingsRequest, reply17);
}

ReplyProblems ReadChecksums(EscLink& link) {
    ReplyProblems problems;
    FetchChecksums(link, problems);
    // A reply that did not count leaves the previous text in place.
    if (problems.empty()) DecodeChecksums(link);
    return problems;
}

}  // namespace komba
