// Property lists (XML plists) as a value tree: dict, array, string, integer,
// real, true/false; date is kept as its text and data as its decoded bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dict };

    Value() = default;
    Value(bool v) : type_(Type::Bool), data_(v) {}
    Value(int v) : type_(Type::Integer), data_(int64_t{v}) {}
    Value(int64_t v) : type_(Type::Integer), data_(v) {}
    Value(double v) : type_(Type::Real), data_(v) {}
    Value(const char* v) : type_(Type::String), data_(std::string(v)) {}
    Value(std::string v) : type_(Type::String), data_(std::move(v)) {}
    Value(ValueArray v) : type_(Type::Array), data_(std::make_shared<ValueArray>(std::move(v))) {}
    Value(ValueMap v) : type_(Type::Dict), data_(std::make_shared<ValueMap>(std::move(v))) {}
    static Value date(std::string iso8601);
    static Value data(std::vector<uint8_t> bytes);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Lenient reads: numbers convert between each other, "true"/"false" and
    // numeric strings convert; anything else gives the fallback.
    bool asBool(bool fallback = false) const;
    int64_t asInt(int64_t fallback = 0) const;
    double asDouble(double fallback = 0.0) const;
    float asFloat(float fallback = 0.f) const { return static_cast<float>(asDouble(fallback)); }
    std::string asString(const std::string& fallback = "") const;

    // Empty containers when this is not an array / dict.
    const ValueArray& asArray() const;
    const ValueMap& asDict() const;
    ValueArray& mutableArray();  // turns a Null into an empty array
    ValueMap& mutableDict();     // turns a Null into an empty dict
    const std::vector<uint8_t>& asData() const;

    // Dict member, or a Null value when absent or not a dict.
    const Value& operator[](const std::string& key) const;
    // Array element, or a Null value when out of range or not an array.
    const Value& operator[](size_t index) const;
    size_t size() const;  // elements of an array or dict, else 0

    bool operator==(const Value& o) const;

private:
    Type type_ = Type::Null;
    std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<uint8_t>,
                 std::shared_ptr<ValueArray>, std::shared_ptr<ValueMap>>
        data_;
};

struct PlistResult {
    std::optional<Value> value;  // set on success
    std::string error;           // what is wrong and where (byte offset or element), on failure
    explicit operator bool() const { return value.has_value(); }
};

// Parses an XML plist document. Never throws; malformed input gives an error.
// Refused: a root other than <plist> holding exactly one value, unknown
// elements, a <key> without a value, duplicate keys in one dict (no silent
// winner), text that is not a number in <integer>/<real>, numbers out of
// range, bad base64 and nesting deeper than 256 levels.
PlistResult parsePlist(const std::string& xml);
// Writes `root` as an XML plist document that parsePlist reads back equal.
// Null has no plist form: Null members are left out, a Null root writes <dict/>.
std::string writePlist(const Value& root);

}  // namespace engine
