// libFuzzer entry for the XML reader: any bytes as a document, then a full walk
// through the navigation calls and a short call sequence chosen by the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/Markup.h"

namespace {

const char* const kNames[] = {
    nullptr, "", "a", "b", "r", "TeamSetting", "Version", "Firmware", "txt", "Filename",
};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
constexpr size_t kScriptLength = 256;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "markup_fuzz: %s\n", what);
        std::abort();
    }
}

// Every element starts at its own "<", so a walk that visits more elements than
// the document has "<" characters has gone round in a circle.
void Walk(komba::CMarkup& doc, size_t documentSize, size_t limit, size_t& visits) {
    while (doc.FindChildElement()) {
        Check(++visits <= limit, "walk visits more elements than the document holds");
        Check(doc.GetChildData().size() <= documentSize, "element text longer than document");
        Check(doc.IntoElement(), "cannot step into a found element");
        Walk(doc, documentSize, limit, visits);
        Check(doc.OutOfElement(), "cannot step back out of an element");
    }
}

void RunScript(komba::CMarkup& doc, std::string_view input) {
    const size_t steps = std::min(input.size(), kScriptLength);
    for (size_t i = 0; i < steps; ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        const char* name = kNames[(byte / 6) % kNameCount];
        switch (byte % 6) {
        case 0: doc.FindElement(name); break;
        case 1: doc.FindChildElement(name); break;
        case 2: doc.IntoElement(); break;
        case 3: doc.OutOfElement(); break;
        case 4:
            Check(doc.GetChildData().size() <= input.size(), "element text longer than document");
            break;
        default: doc.ResetPosition(); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    komba::CMarkup doc;
    const bool parsed = doc.SetDocument(input);
    if (!parsed) {
        Check(!doc.FindElement() && !doc.FindChildElement(), "failed document has elements");
    } else {
        Check(doc.GetError().empty(), "parsed document keeps an error");
        Check(doc.FindElement(), "parsed document has no root");
        doc.ResetPosition();
        const size_t limit = static_cast<size_t>(std::count(input.begin(), input.end(), '<'));
        size_t visits = 0;
        Walk(doc, size, limit, visits);
        doc.ResetPosition();
    }
    RunScript(doc, input);
    return 0;
}
