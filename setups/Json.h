#pragma once
// A small JSON value, writer and reader: enough for the settings backup that
// `read --json` writes and `send --from` reads back, and the index of a setups
// feed. Input is bounded in size and depth so a damaged file costs nothing but
// an error message.
#include <map>
#include <string>
#include <vector>

namespace komba {

// The largest text ParseJson takes; readers of files stop after this many bytes.
constexpr size_t kMaxJsonText = 1 << 20;

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue Number(double v);
    static JsonValue String(std::string v);
    static JsonValue Bool(bool v);
    static JsonValue Array();
    static JsonValue Object();

    Type type() const { return type_; }
    bool IsNumber() const { return type_ == Type::Number; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    double number() const { return number_; }
    const std::string& string() const { return string_; }
    const std::vector<JsonValue>& items() const { return items_; }
    // Members in the order they were added.
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
    // The member named `key`, or nullptr.
    const JsonValue* Find(const std::string& key) const;

    JsonValue& Add(JsonValue v);                          // array
    JsonValue& Set(const std::string& key, JsonValue v);  // object

    // Compact text ending in '\n': each member of the top-level value, and each
    // element of an array of objects directly below it, on a line of its own.
    std::string Write() const;

private:
    friend class JsonReader;
    void WriteTo(std::string& out, int depth) const;

    Type type_ = Type::Null;
    double number_ = 0;
    bool bool_ = false;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Parses `text`; on failure returns false and says what and where in `error`.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);

}  // namespace komba
