#pragma once
// Reading one field of komba's JSON output in a test. A field that is missing or
// of the wrong kind reads as a value no real field holds, so that the comparison
// that follows fails and shows it.
#include <string>

#include "setups/Json.h"

namespace komba::test {

inline int Int(const JsonValue& o, const char* key) {
    const JsonValue* v = o.Find(key);
    return v != nullptr && v->IsNumber() ? static_cast<int>(v->number()) : -999;
}

inline std::string Text(const JsonValue& o, const char* key) {
    const JsonValue* v = o.Find(key);
    return v != nullptr && v->IsString() ? v->string() : "<missing>";
}

}  // namespace komba::test
