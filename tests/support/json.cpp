#include "support/json.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

class JsonParser {
public:
    explicit JsonParser(const std::string& s) : s_(s) {}

    Json document() {
        Json v = value();
        skipSpace();
        if (pos_ != s_.size()) fail("trailing text");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("json: " + what + " at byte " + std::to_string(pos_));
    }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    bool eat(char c) {
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) fail(std::string("expected '") + c + "'");
    }
    bool literal(const char* word) {
        const std::string w = word;
        if (s_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }

    Json value() {
        skipSpace();
        if (pos_ >= s_.size()) fail("unexpected end");
        Json v;
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            v.type_ = Json::Type::Object;
            if (eat('}')) return v;
            do {
                skipSpace();
                std::string k = string();
                expect(':');
                if (v.object_.count(k)) fail("duplicate key " + k);
                v.object_.emplace(std::move(k), value());
            } while (eat(','));
            expect('}');
        } else if (c == '[') {
            ++pos_;
            v.type_ = Json::Type::Array;
            if (eat(']')) return v;
            do v.array_.push_back(value());
            while (eat(','));
            expect(']');
        } else if (c == '"') {
            v.type_ = Json::Type::String;
            v.string_ = string();
        } else if (literal("true")) {
            v.type_ = Json::Type::Bool;
            v.bool_ = true;
        } else if (literal("false")) {
            v.type_ = Json::Type::Bool;
        } else if (literal("null")) {
        } else {
            const char* start = s_.c_str() + pos_;
            char* end = nullptr;
            v.number_ = std::strtod(start, &end);
            if (end == start) fail("unexpected character");
            pos_ += static_cast<size_t>(end - start);
            v.type_ = Json::Type::Number;
        }
        return v;
    }

    std::string string() {
        if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a string");
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= s_.size()) fail("unterminated string");
            const char c = s_[pos_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) fail("unterminated escape");
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (pos_ + 4 > s_.size()) fail("short \\u escape");
                    const unsigned long cp = std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16);
                    pos_ += 4;
                    // Enough for the control characters the writers escape.
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default: fail("bad escape");
            }
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
};

Json Json::parse(const std::string& text) { return JsonParser(text).document(); }

bool Json::boolean() const {
    if (type_ != Type::Bool) throw std::runtime_error("json: not a bool");
    return bool_;
}

double Json::num() const {
    if (type_ != Type::Number) throw std::runtime_error("json: not a number");
    return number_;
}

const std::string& Json::str() const {
    if (type_ != Type::String) throw std::runtime_error("json: not a string");
    return string_;
}

size_t Json::size() const {
    return type_ == Type::Array ? array_.size() : type_ == Type::Object ? object_.size() : 0;
}

bool Json::has(const std::string& key) const { return type_ == Type::Object && object_.count(key) != 0; }

const Json& Json::operator[](const std::string& key) const {
    auto it = object_.find(key);
    if (type_ != Type::Object || it == object_.end()) throw std::runtime_error("json: no member " + key);
    return it->second;
}

const Json& Json::operator[](size_t index) const {
    if (type_ != Type::Array || index >= array_.size())
        throw std::runtime_error("json: no element " + std::to_string(index));
    return array_[index];
}

}  // namespace test
