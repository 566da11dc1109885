// How fast the update description is read: a 5 MB description (200 firmware
// entries of about 25 KB plus team settings) is parsed and walked the way the
// update check walks it, once with CMarkup and once with libxml2's tree reader,
// in the same run. CMarkup only indexes, so it should take at most half the
// time libxml2 needs to build its tree.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "update/Markup.h"

using namespace komba;

namespace {

constexpr int kFirmwareEntries = 200;
constexpr int kTeamSettings = 50;
constexpr size_t kFirmwareTextLength = 25000;
constexpr int kRuns = 15;
constexpr double kTarget = 0.5;

const char* const kTeamChildren[] = {
    "Version", "Driver", "Class", "Date", "EscFirmwareversion", "EscModel", "MotorRotation",
    "Runningmode", "ThresholdVCellLiPoCutoff", "PAC3", "VTC3", "ABS", "PercentDragBrake",
    "ThrottlePercentReverse", "NeturalRange", "OverHeatProtection", "SuperchargerSlopeRate",
    "SuperchargerTiming", "BoostStartRPM", "SuperchargerDelay", "BoostTimingAcceleration",
};
const char* const kFirmwareChildren[] = {"Filesize", "Filename", "txt"};

// What a walk read: element count, text bytes and, outside the timed runs, a
// checksum of the texts, so the two readers can be checked against each other.
struct Tally {
    // Off in the timed runs so the hashing stays out of the measured time; main turns it on for
    // the one untimed comparison pass.
    bool checksum = false;
    size_t texts = 0;
    size_t bytes = 0;
    unsigned long sum = 0;

    void Add(const char* text, size_t length) {
        ++texts;
        bytes += length;
        if (!checksum) return;
        for (size_t i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps, so the hash stays defined however long the text is, and
            // both tallies fold the same bytes in the same order.
            sum = sum * 31 + static_cast<unsigned char>(text[i]);
        }
    }
    // The checksum flag itself is not compared, only the counts, byte totals and sums.
    bool operator==(const Tally& other) const {
        return texts == other.texts && bytes == other.bytes && sum == other.sum;
    }
};

// A firmware image as text: type byte, skipped block, body, blank, trailer.
std::string FirmwareText(int entry) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kFirmwareTextLength);
    // Leaves 17 characters for the blank and the 16-character trailer, so each text is exactly
    // kFirmwareTextLength long.
    const size_t body = kFirmwareTextLength - 17;
    // The index (i*7 + entry) mod 16 steps by 7, so entry 0 starts 0, 7, E, 5, and the entry
    // number shifts it so texts differ between entries.
    for (size_t i = 0; i < body; ++i) text += kHex[(i * 7 + static_cast<size_t>(entry)) % 16];
    text += ' ';
    // For entry 3 the trailer is 3456789ABCDEF012, wrapping past F.
    for (int i = 0; i < 16; ++i) text += kHex[(entry + i) % 16];
    return text;
}

std::string Description() {
    // CR LF line ends and indenting stay between elements, so both readers have to step past them.
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<SolvantaUpdate>\r\n";
    for (int t = 0; t < kTeamSettings; ++t) {
        text += "  <TeamSetting>\r\n";
        int n = 0;
        for (const char* child : kTeamChildren) {
            // The value is taken before the increment counts, so for setting t the first child
            // gets t and the second t+1.
            std::string value = std::to_string(t + n++);
            // Only the second child, Driver, carries an entity, so the checksum also compares how
            // each reader decodes it; for t = 4 the raw text is Driver &amp; Co 5.
            if (n == 2) value = "Driver &amp; Co " + value;
            text += std::string("    <") + child + ">" + value + "</" + child + ">\r\n";
        }
        text += "  </TeamSetting>\r\n";
    }
    for (int f = 0; f < kFirmwareEntries; ++f) {
        text += "  <Firmware>\r\n    <Filesize>25</Filesize>\r\n";
        text += "    <Filename>r-mod" + std::to_string(f) + "V30.spg</Filename>\r\n";
        text += "    <txt>" + FirmwareText(f) + "</txt>\r\n  </Firmware>\r\n";
    }
    return text + "</SolvantaUpdate>\r\n";
}

template <size_t N>
void ReadEntries(CMarkup& doc, const char* kind, const char* const (&children)[N], Tally& tally) {
    // Called before each walk, since ReadWithMarkup runs two walks over one document.
    doc.ResetPosition();
    while (doc.FindChildElement(kind)) {
        doc.IntoElement();
        for (const char* child : children) {
            // A child that is not found adds nothing to the tally and the search moves on to the
            // next name.
            if (!doc.FindChildElement(child)) continue;
            const std::string text = doc.GetChildData();
            tally.Add(text.data(), text.size());
        }
        doc.OutOfElement();
    }
}

// Parse and both walks happen in one call, so TimeOnce times them together; the result is false
// only when SetDocument rejects the text.
bool ReadWithMarkup(const std::string& description, Tally& tally) {
    CMarkup doc;
    if (!doc.SetDocument(description)) return false;
    ReadEntries(doc, "TeamSetting", kTeamChildren, tally);
    ReadEntries(doc, "Firmware", kFirmwareChildren, tally);
    return true;
}

// Deleters for unique_ptr, so the tree and each copied text are freed with libxml2's own functions
// on every return path.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

// libxml2 keeps the whitespace between elements as text nodes by default; the type check skips
// them before the name is compared.
bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The same forward search over an entry's children as CMarkup's.
template <size_t N>
void ReadEntriesXml(const xmlNode* root, const char* kind, const char* const (&children)[N],
                    Tally& tally) {
    for (const xmlNode* entry = root->children; entry; entry = entry->next) {
        if (!IsElement(entry, kind)) continue;
        const xmlNode* from = entry->children;
        for (const char* child : children) {
            // The search starts after the last child found, so names must appear in the array's
            // order; a missing child leaves from where it was.
            const xmlNode* found = from;
            while (found && !IsElement(found, child)) found = found->next;
            if (!found) continue;
            // xmlNodeGetContent returns a new copy with entities decoded; XmlText frees it at the
            // end of each iteration.
            const XmlText content(xmlNodeGetContent(found));
            const char* text = reinterpret_cast<const char*>(content.get());
            tally.Add(text, std::strlen(text));
            from = found->next;
        }
    }
}

bool ReadWithLibxml2(const std::string& description, Tally& tally) {
    // XML_PARSE_NONET keeps the parser off the network; the cast to int holds because the
    // description is about 5 MB.
    const XmlDoc doc(xmlReadMemory(description.data(), static_cast<int>(description.size()),
                                   nullptr, nullptr, XML_PARSE_NONET));
    // A text that does not parse, or has no root, counts as a failed read, which TimeOnce turns
    // into -1.
    if (!doc) return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return false;
    ReadEntriesXml(root, "TeamSetting", kTeamChildren, tally);
    ReadEntriesXml(root, "Firmware", kFirmwareChildren, tally);
    return true;
}

using Reader = bool (*)(const std::string&, Tally&);

double TimeOnce(Reader read, const std::string& description, Tally& tally) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read(description, tally);
    const auto end = std::chrono::steady_clock::now();
    return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

// Takes a copy so the caller's run order stays; it needs at least one value, and with 15 runs
// index 7 is the middle.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    // Set up once before the first parse; xmlCleanupParser comes after the last libxml2 call.
    xmlInitParser();
    const std::string description = Description();
    Tally oursTally;
    Tally theirsTally;
    oursTally.checksum = theirsTally.checksum = true;
    // The three checks run before any timing; a failed parse or differing tallies stop the bench
    // with exit 1.
    if (!ReadWithMarkup(description, oursTally) || !ReadWithLibxml2(description, theirsTally) ||
        !(oursTally == theirsTally)) {
        std::fprintf(stderr, "markup_bench: the readers disagree (CMarkup %zu texts, %zu bytes; "
                     "libxml2 %zu texts, %zu bytes)\n", oursTally.texts, oursTally.bytes,
                     theirsTally.texts, theirsTally.bytes);
        return 1;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    // Alternate the two so both see the same machine load.
    for (int run = 0; run < kRuns; ++run) {
        // Fresh tallies with the checksum off, so every timed run does the same work.
        Tally a;
        Tally b;
        ours.push_back(TimeOnce(ReadWithMarkup, description, a));
        theirs.push_back(TimeOnce(ReadWithLibxml2, description, b));
        if (ours.back() < 0 || theirs.back() < 0) {
            std::fprintf(stderr, "markup_bench: a reader failed\n");
            return 1;
        }
    }
    xmlCleanupParser();

    const double oursMedian = Median(ours);
    const double theirsMedian = Median(theirs);
    // Medians rather than means, so a single run slowed by the machine does not move the ratio; 40
    // ms against 100 ms gives 0.4, which meets kTarget.
    const double ratio = oursMedian / theirsMedian;
    std::printf("description: %zu bytes, %d firmware entries, %d team settings; "
                "%zu texts, %zu text bytes read\n",
                description.size(), kFirmwareEntries, kTeamSettings, oursTally.texts,
                oursTally.bytes);
    std::printf("CMarkup  parse + walk: median %8.3f ms, best %8.3f ms (%d runs)\n", oursMedian,
                *std::min_element(ours.begin(), ours.end()), kRuns);
    std::printf("libxml2  parse + walk: median %8.3f ms, best %8.3f ms (%d runs)\n", theirsMedian,
                *std::min_element(theirs.begin(), theirs.end()), kRuns);
    std::printf("ratio CMarkup / libxml2: %.3f (target at most %.2f: %s)\n", ratio, kTarget,
                ratio <= kTarget ? "met" : "missed");
    return 0;
}
