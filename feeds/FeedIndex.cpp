/*
 * Reads and writes the feed index, a JSON object with a format tag, a version, an optional title
 * and publishing date, and a list of setups. Each entry pairs a setup object with the SHA-256 hex
 * of that object's text as JsonValue writes it. ReadFeedIndex checks size, format and version,
 * then reads every entry through ReadEntry, which checks the name, the digest, the texts, the
 * number arrays and, through CheckSetupValues, the values an ESC can hold. The first fault or a
 * repeated name refuses the whole index. WriteFeedIndex builds entries with SetupObject and hashes
 * the same written text the reader checks.
 */
#include "feeds/FeedIndex.h"

#include <cmath>

#include "feeds/Sha256.h"
#include "settings/ParameterCatalogue.h"
#include "setups/Json.h"

namespace komba {

const char* const kFeedIndexName = "komba-feed.json";

namespace {

constexpr char kFormatName[] = "komba-feed";
constexpr size_t kMaxNameLength = 100;
constexpr size_t kMaxLineLength = 200;  // a title, model, firmware or date
constexpr size_t kMaxNoteLength = 2000;

// Bytes below 0x20 and 0x7f count as control characters, so bytes from 0x80 up, as in UTF-8, pass.
// With `newlines`, only '\n' and '\t' are allowed; '\r' is still refused.
bool HasControl(const std::string& text, bool newlines) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (newlines && (c == '\n' || c == '\t')) continue;
        if (u < 0x20 || u == 0x7f) return true;
    }
    return false;
}

// A whole number in [low, high].
bool IntOf(const JsonValue* v, int low, int high, int& out) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused. A
    // value such as 2.5 fails the floor test.
    if (v == nullptr || !v->IsNumber() || !(v->number() >= low && v->number() <= high) ||
        v->number() != std::floor(v->number())) {
        return false;
    }
    out = static_cast<int>(v->number());
    return true;
}

JsonValue NumberArray(const int* values, size_t count) {
    JsonValue a = JsonValue::Array();
    for (size_t i = 0; i < count; ++i) a.Add(JsonValue::Number(values[i]));
    return a;
}

// The setup object of an entry; its text as JsonValue writes it is what the
// entry's SHA-256 is taken of.
JsonValue SetupObject(const Setup& s) {
    JsonValue j = JsonValue::Object();
    j.Set("name", JsonValue::String(s.name));
    j.Set("note", JsonValue::String(s.note));
    j.Set("escModel", JsonValue::String(s.esc.model));
    j.Set("firmware", JsonValue::String(s.esc.firmwareName));
    j.Set("date", JsonValue::String(s.when));
    int options[kParameterCount], counts[kParameterCount], custom[14];
    for (int n = 1; n <= kParameterCount; ++n) {
        options[n - 1] = s.options[n];
        counts[n - 1] = s.optionCount[n];
    }
    for (size_t i = 0; i < s.custom.size(); ++i) custom[i] = s.custom[i];
    j.Set("options", NumberArray(options, kParameterCount));
    j.Set("counts", NumberArray(counts, kParameterCount));
    j.Set("custom", NumberArray(custom, s.custom.size()));
    j.Set("rotation", JsonValue::Number(s.rotation));
    j.Set("rotationCount", JsonValue::Number(s.rotationOptionCount));
    return j;
}

// A text member that is present, a string, of at most `most` bytes and
// without control characters (a note may hold line breaks and tabs).
bool TextOf(const JsonValue& o, const char* key, size_t most, bool note, std::string& out,
            std::string& why) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || !v->IsString()) {
        why = std::string("\"") + key + "\" is missing or not a text";
        return false;
    }
    if (v->string().size() > most) {
        why = std::string("\"") + key + "\" is longer than " + std::to_string(most) + " bytes";
        return false;
    }
    if (HasControl(v->string(), note)) {
        why = std::string("\"") + key + "\" holds control characters";
        return false;
    }
    out = v->string();
    return true;
}

// Fourteen whole numbers in [low, high], into values[1..14] or values[0..13].
template <typename Array>
bool ArrayOf(const JsonValue& o, const char* key, int low, int high, size_t first, Array& values,
             std::string& why) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || !v->IsArray() || v->items().size() != 14) {
        why = std::string("\"") + key + "\" must hold 14 numbers";
        return false;
    }
    for (size_t i = 0; i < 14; ++i) {
        int value = 0;
        if (!IntOf(&v->items()[i], low, high, value)) {
            why = std::string("\"") + key + "\" must hold 14 whole numbers from " +
                  std::to_string(low) + " to " + std::to_string(high);
            return false;
        }
        values[first + i] = static_cast<typename Array::value_type>(value);
    }
    return true;
}

struct EntryFault {
    FeedProblem problem;
    std::string why;
};

// One entry of the index as a fetched setup; the fault says what is wrong.
bool ReadEntry(const JsonValue& entry, Setup& s, EntryFault& fault) {
    auto fail = [&](FeedProblem problem, std::string why) {
        fault = {problem, std::move(why)};
        return false;
    };
    // A non-object entry leaves both pointers null and is reported as lacking its setup object.
    const JsonValue* object = entry.IsObject() ? entry.Find("setup") : nullptr;
    const JsonValue* digest = entry.IsObject() ? entry.Find("sha256") : nullptr;
    if (object == nullptr || !object->IsObject()) {
        return fail(FeedProblem::NotAFeed, "an entry without its \"setup\" object");
    }
    // The name first, so that the other faults can name the entry.
    std::string why;
    if (!TextOf(*object, "name", 1000, false, s.name, why)) return fail(FeedProblem::NotAFeed, why);
    if (!CheckFeedName(s.name, why)) return fail(FeedProblem::BadName, why);
    const std::string where = "setup \"" + s.name + "\": ";
    // Only the length is checked here. Any text that differs from the computed digest, non-hex
    // text included, fails the comparison below.
    if (digest == nullptr || !digest->IsString() || digest->string().size() != 64) {
        return fail(FeedProblem::NotAFeed, where + "\"sha256\" must be 64 hexadecimal digits");
    }
    // The parsed object is written again and hashed, so the digest matches only when that text
    // equals the text that was hashed when the index was written. Checking it before the other
    // members means a changed entry is reported as BadDigest rather than as a value fault.
    if (Sha256Hex(object->Write()) != digest->string()) {
        return fail(FeedProblem::BadDigest,
                    where + "its SHA-256 does not match (changed or damaged after publishing)");
    }
    if (!TextOf(*object, "note", kMaxNoteLength, true, s.note, why) ||
        !TextOf(*object, "escModel", kMaxLineLength, false, s.esc.model, why) ||
        !TextOf(*object, "firmware", kMaxLineLength, false, s.esc.firmwareName, why) ||
        !TextOf(*object, "date", kMaxLineLength, false, s.when, why)) {
        return fail(FeedProblem::NotAFeed, where + why);
    }
    // Ranges wider than an ESC's, so that a number off by far reads as a value
    // no ESC holds rather than as a damaged file.
    if (!ArrayOf(*object, "options", 0, 255, 1, s.options, why) ||
        !ArrayOf(*object, "counts", 0, 255, 1, s.optionCount, why) ||
        !ArrayOf(*object, "custom", 0, 255, 0, s.custom, why)) {
        return fail(FeedProblem::BadValues, where + why);
    }
    // Rotation is read in a wide range here, and CheckSetupValues then accepts only 0 or 1.
    if (!IntOf(object->Find("rotation"), -1000, 1000, s.rotation) ||
        !IntOf(object->Find("rotationCount"), 0, 255, s.rotationOptionCount)) {
        return fail(FeedProblem::BadValues,
                    where + "\"rotation\" and \"rotationCount\" must be whole numbers");
    }
    if (!CheckSetupValues(s, why)) return fail(FeedProblem::BadValues, where + why);
    // Marks the setup as coming from a feed.
    s.kind = SetupKind::Fetched;
    return true;
}

}  // namespace

// The checks run in order and stop at the first fault, so an empty name is reported as empty
// rather than by its length.
bool CheckFeedName(const std::string& name, std::string& why) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') {
        why = name.empty() ? "an empty name" : "the name \"" + name + "\" starts or ends with a space";
        return false;
    }
    if (name.size() > kMaxNameLength) {
        why = "a name longer than " + std::to_string(kMaxNameLength) + " bytes";
        return false;
    }
    if (HasControl(name, false)) {
        why = "a name with control characters";
        return false;
    }
    if (name.find_first_of("/\\\"") != std::string::npos) {
        why = "the name \"" + name + "\" holds a slash, backslash or double quote";
        return false;
    }
    // The empty name was refused above, so npos here means every byte is a digit. For example,
    // "42" is refused and "42a" passes.
    if (name.find_first_not_of("0123456789") == std::string::npos) {
        why = "the name \"" + name + "\" is all digits, which would be taken for an id";
        return false;
    }
    return true;
}

// For each parameter 1..kParameterCount, the count must lie in 0..MostOptions(n), and the option
// must be 0 when there are no options, else within 1..count. A custom value is checked only when
// the item has a custom editor and an offset, its count equals customCount, and the option chosen
// is that last one.
bool CheckSetupValues(const Setup& setup, std::string& why) {
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        const int count = setup.optionCount[n];
        const int option = setup.options[n];
        if (count < 0 || count > MostOptions(n)) {
            why = std::string(p->label) + " has " + std::to_string(count) +
                  " options; an ESC offers at most " + std::to_string(MostOptions(n));
            return false;
        }
        if (count == 0 ? option != 0 : (option < 1 || option > count)) {
            why = std::string("the option of ") + p->label + " is " + std::to_string(option) +
                  ", outside " + (count == 0 ? std::string("none (the item has no options)")
                                             : "1.." + std::to_string(count));
            return false;
        }
        const CustomEditorRange* range = FindCustomEditor(n);
        if (range == nullptr || p->customOffset < 0 || count != p->customCount ||
            option != p->customCount) {
            continue;
        }
        // The custom option is chosen: its value is what a send would write.
        const size_t at = static_cast<size_t>(p->customOffset);
        // A 16-bit value is stored high byte first. For example, custom[at] = 1 and custom[at + 1]
        // = 44 give 300.
        const int value = p->custom16 ? setup.custom[at] * 256 + setup.custom[at + 1]
                                      : setup.custom[at];
        // The value must fall on the editor's steps. For example, with first 10 and step 5, a
        // value of 27 leaves 17 % 5 = 2 and is refused.
        if (value < range->first || value > range->last ||
            (value - range->first) % range->step != 0) {
            why = std::string("the custom value ") + std::to_string(value) + " of " + p->label +
                  " is not one the custom editor offers (" + std::to_string(range->first) +
                  " to " + std::to_string(range->last) + " by " + std::to_string(range->step) +
                  ")";
            return false;
        }
    }
    if (setup.rotation != 0 && setup.rotation != 1) {
        why = "the motor rotation is " + std::to_string(setup.rotation) +
              ", neither 0 (CW) nor 1 (CCW)";
        return false;
    }
    return true;
}

// The size is checked before parsing, and `fail` clears any setups already read, so a refused
// index never returns a partial list.
FeedReading ReadFeedIndex(const std::string& text) {
    FeedReading reading;
    auto fail = [&](FeedProblem problem, std::string why) {
        reading.problem = problem;
        reading.why = std::move(why);
        reading.setups.clear();
        return reading;
    };
    if (text.size() > kMaxFeedBytes) {
        return fail(FeedProblem::TooLarge, "the index is larger than " +
                                               std::to_string(kMaxFeedBytes) + " bytes");
    }
    JsonValue j;
    std::string why;
    if (!ParseJson(text, j, why)) return fail(FeedProblem::NotJson, "not a feed index: " + why);
    const JsonValue* format = j.IsObject() ? j.Find("format") : nullptr;
    if (format == nullptr || !format->IsString() || format->string() != kFormatName) {
        return fail(FeedProblem::NotAFeed,
                    std::string("not a feed index (it lacks \"format\": \"") + kFormatName + "\")");
    }
    // Versions up to kFeedFormatVersion are read, older ones included, and only a newer one is
    // refused as needing a newer komba.
    if (!IntOf(j.Find("version"), 1, 1000000, reading.version)) {
        return fail(FeedProblem::NotAFeed, "the feed's \"version\" is not a format number");
    }
    if (reading.version > kFeedFormatVersion) {
        return fail(FeedProblem::NewerFormat,
                    "the feed is of format version " + std::to_string(reading.version) +
                        "; this komba reads version " + std::to_string(kFeedFormatVersion) +
                        ": a newer komba is needed");
    }
    // The title and publishing date may be absent, but when present they must pass the same text
    // checks.
    if (j.Find("title") != nullptr &&
        !TextOf(j, "title", kMaxLineLength, false, reading.title, why)) {
        return fail(FeedProblem::NotAFeed, why);
    }
    if (j.Find("published") != nullptr &&
        !TextOf(j, "published", kMaxLineLength, false, reading.published, why)) {
        return fail(FeedProblem::NotAFeed, why);
    }
    const JsonValue* entries = j.Find("setups");
    if (entries == nullptr || !entries->IsArray()) {
        return fail(FeedProblem::NotAFeed, "the feed has no \"setups\" list");
    }
    // The number of entries is checked before any of them is read or hashed.
    if (entries->items().size() > kMaxFeedSetups) {
        return fail(FeedProblem::TooLarge, "the feed holds " +
                                               std::to_string(entries->items().size()) +
                                               " setups; at most " +
                                               std::to_string(kMaxFeedSetups) + " are taken");
    }
    for (const JsonValue& entry : entries->items()) {
        Setup s;
        EntryFault fault{FeedProblem::None, ""};
        if (!ReadEntry(entry, s, fault)) return fail(fault.problem, fault.why);
        // A repeated name refuses the whole index, since setups are matched by name when stored
        // and compared.
        for (const Setup& earlier : reading.setups) {
            if (earlier.name == s.name) {
                return fail(FeedProblem::DuplicateName,
                            "two setups are named \"" + s.name + "\"");
            }
        }
        reading.setups.push_back(std::move(s));
    }
    return reading;
}

// Title and published are always written, even when empty. Each digest is taken before the object
// is moved into its entry.
std::string WriteFeedIndex(const std::string& title, const std::string& published,
                           const std::vector<Setup>& setups) {
    JsonValue j = JsonValue::Object();
    j.Set("format", JsonValue::String(kFormatName));
    j.Set("version", JsonValue::Number(kFeedFormatVersion));
    j.Set("title", JsonValue::String(title));
    j.Set("published", JsonValue::String(published));
    JsonValue entries = JsonValue::Array();
    for (const Setup& s : setups) {
        JsonValue object = SetupObject(s);
        JsonValue entry = JsonValue::Object();
        entry.Set("sha256", JsonValue::String(Sha256Hex(object.Write())));
        entry.Set("setup", std::move(object));
        entries.Add(std::move(entry));
    }
    j.Set("setups", std::move(entries));
    return j.Write();
}

}  // namespace komba
