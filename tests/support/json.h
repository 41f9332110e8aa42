// A small JSON reader for tests that look at scene dumps and trace lines.
// Strict enough to catch malformed output: parse() throws on any error.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test {

class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    // Throws std::runtime_error with the byte offset on malformed text or trailing garbage.
    static Json parse(const std::string& text);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool boolean() const;            // throws unless a bool
    double num() const;              // throws unless a number
    const std::string& str() const;  // throws unless a string
    size_t size() const;             // array elements or object members, else 0
    bool has(const std::string& key) const;
    // Member / element; throws when absent.
    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t index) const;
    const std::vector<Json>& items() const { return array_; }
    const std::map<std::string, Json>& members() const { return object_; }

private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> array_;
    std::map<std::string, Json> object_;
};

}  // namespace test
