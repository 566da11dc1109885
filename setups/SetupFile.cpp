#include "setups/SetupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "link/Clock.h"
#include "link/StopRequest.h"
#include "settings/Json.h"
#include "settings/ParameterCatalogue.h"
#include "settings/SettingsJson.h"
#include "settings/ValueTexts.h"
#include "setups/SetupStore.h"

namespace komba {

namespace {


bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The file appears whole or not at all: the text goes to a file beside it
// first, which then takes the name.
bool WriteFileWhole(const std::string& path, const std::string& text, bool replace,
                    std::string& why) {
    const std::string part = path + ".komba-part";
    // Made new: a leftover part file is never written through (it may be a link).
#ifdef _WIN32
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
#else
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
#endif
    if (fd < 0) {
        why = errno == EEXIST ? "a file " + part + " is in the way; remove it and try again"
                              : std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int writeErrno = 0;
    while (done < text.size()) {
        const auto n = ::write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeErrno = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && writeErrno == 0) writeErrno = errno;
    if (writeErrno != 0) {
        why = std::strerror(writeErrno);
        std::remove(part.c_str());
        return false;
    }
    if (!replace && PathExists(path)) {
        std::remove(part.c_str());
        why.clear();  // it appeared meanwhile: the caller's question again
        return false;
    }
#ifdef _WIN32
    const bool moved =
        MoveFileExA(part.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
    if (!moved) why = "the file could not take its name";
#else
    const bool moved = std::rename(part.c_str(), path.c_str()) == 0;
    if (!moved) why = std::strerror(errno);
#endif
    if (!moved) std::remove(part.c_str());
    return moved;
}

bool IntMember(const JsonValue& o, const char* key, int low, int high, int& out) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || !v->IsNumber() || !(v->number() >= low && v->number() <= high)) {
        return false;
    }
    out = static_cast<int>(v->number());
    return static_cast<double>(out) == v->number();
}

std::string TextMember(const JsonValue& o, const char* key) {
    const JsonValue* v = o.Find(key);
    return v != nullptr && v->IsString() ? v->string() : std::string();
}

// The factory defaults a `read --json` file (or an export) carries: each
// parameter's "default", "customDefault" and "rotationDefault". They only tell
// what the ESC's defaults were, so a file without them, or with one outside what
// the ESC offers, is still imported; its setup then does not know its defaults
// rather than knowing wrong ones.
FactoryDefaults FactoryDefaultsFromJson(const JsonValue& j, const ParamArray& counts) {
    FactoryDefaults d;
    const JsonValue* params = j.Find("parameters");
    for (const JsonValue& p : params->items()) {
        int number = 0, option = 0;
        IntMember(p, "number", 1, kParameterCount, number);
        if (!IntMember(p, "default", 0, 255, option)) return {};
        const int count = counts[number];
        if (count > 0 && (option < 1 || option > count)) return {};
        d.options[number] = option;
    }
    const JsonValue* custom = j.Find("customDefault");
    if (custom == nullptr || !custom->IsArray() || custom->items().size() != d.custom.size()) {
        return {};
    }
    for (size_t i = 0; i < d.custom.size(); ++i) {
        const JsonValue& b = custom->items()[i];
        if (!b.IsNumber() || !(b.number() >= 0 && b.number() <= 255) ||
            b.number() != std::floor(b.number())) {
            return {};
        }
        d.custom[i] = static_cast<uint8_t>(b.number());
    }
    if (!IntMember(j, "rotationDefault", 0, 1, d.rotation)) return {};
    // An export of a setup that did not know its defaults writes 0 for each.
    for (int n = 1; n <= kParameterCount; ++n) {
        if (d.options[n] != 0) d.known = true;
    }
    return d;
}

// A `read --json` file (or an export) as a setup. Everything the setup holds is
// checked: a file with a value out of range is refused as a whole.
bool SetupFromJson(const JsonValue& j, Setup& setup, std::string& error) {
    const JsonValue* params = j.IsObject() ? j.Find("parameters") : nullptr;
    if (params == nullptr || !params->IsArray() || params->items().size() != kParameterCount) {
        error = "not a settings backup: it needs the 14 \"parameters\" that `read --json` writes";
        return false;
    }
    EscSettings s;
    ParamFlags seen{};
    for (const JsonValue& p : params->items()) {
        int number = 0, count = 0, option = 0;
        if (!p.IsObject() || !IntMember(p, "number", 1, kParameterCount, number) ||
            !IntMember(p, "count", 0, 255, count) || !IntMember(p, "option", 0, 255, option)) {
            error = "a parameter lacks its number (1 to 14), count or option";
            return false;
        }
        if (seen[number]) {
            error = "parameter " + std::to_string(number) + " is listed twice";
            return false;
        }
        seen[number] = true;
        if (count > 0 && (option < 1 || option > count)) {
            error = std::string("the option of ") + FindParameter(number)->label +
                    " is outside 1.." + std::to_string(count);
            return false;
        }
        s.optionCount[number] = count;
        s.current[number] = s.edited[number] = option;
    }
    const JsonValue* custom = j.Find("custom");
    if (custom == nullptr || !custom->IsArray() || custom->items().size() != s.custom.size()) {
        error = "\"custom\" must hold 14 bytes";
        return false;
    }
    for (size_t i = 0; i < s.custom.size(); ++i) {
        const JsonValue& b = custom->items()[i];
        if (!b.IsNumber() || !(b.number() >= 0 && b.number() <= 255) ||
            b.number() != std::floor(b.number())) {
            error = "\"custom\" must hold 14 bytes";
            return false;
        }
        s.custom[i] = static_cast<uint8_t>(b.number());
    }
    if (!IntMember(j, "rotation", 0, 1, s.rotation)) {
        error = "\"rotation\" must be 0 (CW) or 1 (CCW)";
        return false;
    }
    s.rotationText = RotationText(s.rotation);
    s.heldRotation = s.rotation;
    s.heldCustom = s.custom;
    // A read --json file does not carry the rotation's count; every ESC offers
    // the two directions.
    s.rotationOptionCount = 2;
    if (j.Find("rotationCount") != nullptr &&
        !IntMember(j, "rotationCount", 0, 255, s.rotationOptionCount)) {
        error = "\"rotationCount\" must be a count";
        return false;
    }
    int id = 0;
    s.versionText = TextMember(j, "version");
    s.firmwareName = TextMember(j, "firmwareName");
    if (IntMember(j, "productId", 0, 255, id)) s.productId = static_cast<uint8_t>(id);
    if (IntMember(j, "lotId1", 0, 255, id)) s.lotId1 = static_cast<uint8_t>(id);
    if (IntMember(j, "lotId2", 0, 255, id)) s.lotId2 = static_cast<uint8_t>(id);
    setup = SetupFromSettings(s, SetupValues::Held);
    setup.defaults = FactoryDefaultsFromJson(j, s.optionCount);
    setup.note = TextMember(j, "note");
    return true;
}

// True when both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The read --json keys of the setup's record, with what the setup itself
// adds; `import` reads it back.
JsonValue SetupJson(const Setup& s) {
    JsonValue j = SettingsToJson(SettingsOfSetup(s));
    j.Set("id", JsonValue::Number(static_cast<double>(s.id)));
    j.Set("name", JsonValue::String(s.name));
    j.Set("note", JsonValue::String(s.note));
    j.Set("kind", JsonValue::String(SetupKindText(s.kind)));
    j.Set("when", JsonValue::String(s.when));
    j.Set("rotationCount", JsonValue::Number(s.rotationOptionCount));
    if (s.kind == SetupKind::Fetched) j.Set("source", JsonValue::String(s.source));
    return j;
}

}  // namespace

// A name is what the user types to find the setup again: one line of visible
// text, and not all digits (an id is looked up as digits).
bool CheckSetupName(const std::string& name, std::string& error) {
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) {
        error = "a setup needs a name";
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            error = "a setup's name is one line of text without control characters";
            return false;
        }
    }
    if (name.find_first_not_of("0123456789") == std::string::npos) {
        error = "'" + name + "' would be taken for a setup's id: a name needs a letter";
        return false;
    }
    if (name.size() > 200) {
        error = "a setup's name has at most 200 characters";
        return false;
    }
    return true;
}

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& why) {
    constexpr int64_t kReadLimitMs = 5000;
#ifdef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);
#else
    // Non-blocking: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file (a settings backup is a file komba or the window saved)";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxJsonText) {
        why = "too large for a settings backup (" + std::to_string(st.st_size) +
              " bytes, at most " + std::to_string(kMaxJsonText) + ")";
        return false;
    }
    // One byte more than a backup may hold: a file that grew since fstat costs
    // no more than the parser's refusal.
    const Clock& clock = DefaultClock();
    const int64_t deadline = clock.NowMs() + kReadLimitMs;
    text.assign(kMaxJsonText + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        if (StopRequested() || clock.NowMs() >= deadline) {
            why = StopRequested() ? "stopped" : "reading it took too long";
            return false;
        }
        const size_t want = text.size() - got < 65536 ? text.size() - got : 65536;
        const auto n = ::read(fd, &text[got], static_cast<unsigned>(want));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            why = std::strerror(errno);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return true;
}

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string SetupFileText(const Setup& setup) { return SetupJson(setup).Write(); }

ExportOutcome ExportSetupFile(const Setup& setup, const std::string& file, bool replace,
                              const std::string& storePath, std::string& why) {
    // Not even a Yes to "replace" writes a setup over the store that holds it
    // and all the others.
    if (SameFile(file, storePath)) return ExportOutcome::IsTheStore;
    // The file takes its name by a rename, which would put a regular file in
    // place of a FIFO, a device or a socket: only a regular file is replaced.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return ExportOutcome::NotARegularFile;
    }
    if (!replace && PathExists(file)) return ExportOutcome::Exists;
    if (!WriteFileWhole(file, SetupFileText(setup), replace, why)) {
        return why.empty() ? ExportOutcome::Exists : ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

ImportResult ImportSetupFile(SetupStore& store, const std::string& file, const std::string& name) {
    ImportResult result;
    result.nameGiven = !name.empty();
    std::string text;
    if (!ReadSettingsFile(file, text, result.why)) {
        result.outcome = ImportOutcome::Unreadable;
        return result;
    }
    JsonValue j;
    if (!ParseJson(text, j, result.why)) {
        result.outcome = ImportOutcome::NotJson;
        return result;
    }
    if (!SetupFromJson(j, result.setup, result.why)) {
        result.outcome = ImportOutcome::NotASetup;
        return result;
    }
    // The name given, else the one the export carried, else the file's.
    Setup& setup = result.setup;
    setup.name = !name.empty() ? name : TextMember(j, "name");
    if (setup.name.empty()) setup.name = FileStem(file);
    if (!CheckSetupName(setup.name, result.why)) {
        result.outcome = ImportOutcome::BadName;
        return result;
    }
    setup.kind = SetupKind::Saved;
    switch (store.Save(setup, false)) {
        case SaveOutcome::Saved:
            result.outcome = ImportOutcome::Imported;
            return result;
        case SaveOutcome::NameTaken:
            result.outcome = ImportOutcome::NameTaken;
            return result;
        case SaveOutcome::Failed:
            break;
    }
    result.outcome = ImportOutcome::Failed;
    result.why = store.ProblemText();
    return result;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& why) {
    return WriteFileWhole(path, bytes, true, why);
}

bool IsSameFile(const std::string& a, const std::string& b) { return SameFile(a, b); }

const char* SetupKindText(SetupKind kind) {
    switch (kind) {
        case SetupKind::Automatic:
            return "auto";
        case SetupKind::Fetched:
            return "feed";
        case SetupKind::Saved:
            break;
    }
    return "saved";
}

}  // namespace komba
