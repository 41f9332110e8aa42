/*
 * Reads plist XML into a tree of Value and writes such a tree back as text. parsePlist finds the
 * one value inside the root element, and parseValue builds the tree by recursion through parseDict
 * and parseArray. A ParseError thrown on the way unwinds to parsePlist, which turns it into an
 * error text without a value. The getters of Value convert between scalar types and answer a
 * mismatch with a fallback or a shared empty object, so lookups can be chained without checks.
 * writePlist walks the tree in the other direction, in a form the reader accepts.
 */
#include "engine/plist.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <pugixml.hpp>

namespace engine {

// ---------------------------------------------------------------- Value

namespace {

// The getters return references to these four on a mismatch, so they need static lifetime; a local
// object would dangle.
const Value kNullValue;
const ValueArray kEmptyArray;
const ValueMap kEmptyMap;
const std::vector<uint8_t> kEmptyData;

// Shortest text that reads back as the same double.
std::string realText(double v) {
    // Spelled out by hand so that the text does not depend on how printf shows special values.
    // parseReal reads these spellings back.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
    char buf[40];
    // Fewer digits are tried first: 0.1 is done at 15, while 0.1 + 0.2 needs 17 and becomes
    // 0.30000000000000004. 17 digits are enough for any finite double, so the loop ends with a
    // text that reads back exactly.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    // Blank text becomes empty, which both number parsers reject.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Whole-string decimal integer with optional sign.
bool parseInteger(const std::string& text, int64_t& out, bool& overflow) {
    // On failure the flag tells the two causes apart: false means the text is no integer, true
    // means it is one that does not fit in 64 bits. out is written on success only.
    overflow = false;
    if (text.empty()) return false;
    size_t i = 0;
    if (text[0] == '+' || text[0] == '-') i = 1;
    if (i == text.size()) return false;
    // Checked by hand because strtoll would skip leading blanks and stop quietly at the first
    // other character, taking 12px as 12.
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    // strtoll sets errno on a range error but does not clear it on success, so an old ERANGE would
    // look like an overflow.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE) {
        overflow = true;
        return false;
    }
    out = v;
    return true;
}

// Whole-string real; "nan" and "[+-]inf[inity]" included, hex floats not.
bool parseReal(const std::string& text, double& out, bool& overflow) {
    overflow = false;
    if (text.empty()) return false;
    // strtod would otherwise accept 0x10 as 16.
    if (text.find_first_of("xX") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    // ERANGE can also report a result too small to hold. The infinity test refuses 1e400 but lets
    // 1e-400 through as zero or nearly zero, and a written-out infinity sets no error at all.
    if (errno == ERANGE && std::isinf(v)) {
        overflow = true;
        return false;
    }
    out = v;
    return true;
}

}  // namespace

// Shares the string storage with Type::String, and type_ alone tells them apart. The text is
// stored without checking that it is a date.
Value Value::date(std::string iso8601) {
    Value v;
    v.type_ = Type::Date;
    v.data_ = std::move(iso8601);
    return v;
}

Value Value::data(std::vector<uint8_t> bytes) {
    Value v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}

bool Value::asBool(bool fallback) const {
    switch (type_) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<int64_t>(data_) != 0;
        case Type::Real:
            return std::get<double>(data_) != 0.0;
        // The two words are tried before numbers: "0.0" gives false, "2" gives true, and "yes"
        // gives the fallback.
        case Type::String: {
            const auto& s = std::get<std::string>(data_);
            if (s == "true") return true;
            if (s == "false") return false;
            double d = 0;
            bool overflow = false;
            if (parseReal(trimmed(s), d, overflow)) return d != 0.0;
            return fallback;
        }
        default:
            return fallback;
    }
}

int64_t Value::asInt(int64_t fallback) const {
    switch (type_) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return std::get<int64_t>(data_);
        case Type::Real: {
            const double d = std::get<double>(data_);
            // NaN fails both limit tests below and would reach the cast, so it is caught first.
            // The upper literal rounds to 2^63 as a double, the first value that no longer fits.
            if (std::isnan(d)) return fallback;
            // Clamp instead of the undefined out-of-range conversion.
            if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
            if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
            // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(d);
        }
        case Type::String: {
            const std::string s = trimmed(std::get<std::string>(data_));
            int64_t i = 0;
            bool overflow = false;
            // Integer text is tried first because a double would lose digits above 2^53:
            // 9007199254740993 would come back as 9007199254740992.
            if (parseInteger(s, i, overflow)) return i;
            double d = 0;
            // Reached by text such as 2.5, which gives 2, and by integers too long for 64 bits,
            // which are clamped to the nearest limit by the Real case.
            if (parseReal(s, d, overflow)) return Value(d).asInt(fallback);
            return fallback;
        }
        default:
            return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type_) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer:
            // Above 2^53 in size the result may be rounded to the nearest double.
            return static_cast<double>(std::get<int64_t>(data_));
        case Type::Real:
            return std::get<double>(data_);
        case Type::String: {
            double d = 0;
            bool overflow = false;
            if (parseReal(trimmed(std::get<std::string>(data_)), d, overflow)) return d;
            return fallback;
        }
        default:
            return fallback;
    }
}

// Null, Data, Array and Dict have no text form here and give the fallback.
std::string Value::asString(const std::string& fallback) const {
    switch (type_) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<int64_t>(data_));
        case Type::Real:
            return realText(std::get<double>(data_));
        case Type::String:
        case Type::Date:
            return std::get<std::string>(data_);
        default:
            return fallback;
    }
}

// Any other type yields the shared empty array, so a loop over the result simply runs zero times.
const ValueArray& Value::asArray() const {
    if (type_ != Type::Array) return kEmptyArray;
    return *std::get<std::shared_ptr<ValueArray>>(data_);
}

const ValueMap& Value::asDict() const {
    if (type_ != Type::Dict) return kEmptyMap;
    return *std::get<std::shared_ptr<ValueMap>>(data_);
}

// Copies of a Value share their container; the first write through a copy
// takes its own, so a copy never changes behind its owner's back.
ValueArray& Value::mutableArray() {
    // A value of another type is replaced by an empty array and its old content is lost.
    if (type_ != Type::Array) {
        type_ = Type::Array;
        data_ = std::make_shared<ValueArray>();
    }
    auto& p = std::get<std::shared_ptr<ValueArray>>(data_);
    // A count above 1 means another Value holds the same array. The clone copies the elements, but
    // nested containers stay shared until they are written to in turn. Don't keep the returned
    // reference across a copy of this Value: a write through it would then show in both.
    if (p.use_count() > 1) p = std::make_shared<ValueArray>(*p);
    return *p;
}

ValueMap& Value::mutableDict() {
    if (type_ != Type::Dict) {
        type_ = Type::Dict;
        data_ = std::make_shared<ValueMap>();
    }
    auto& p = std::get<std::shared_ptr<ValueMap>>(data_);
    // Same rule as for arrays: cloned when shared, written in place when this Value is the sole
    // holder.
    if (p.use_count() > 1) p = std::make_shared<ValueMap>(*p);
    return *p;
}

const std::vector<uint8_t>& Value::asData() const {
    if (type_ != Type::Data) return kEmptyData;
    return std::get<std::vector<uint8_t>>(data_);
}

// A missing key and a value that is no dictionary both give the null value, so root["a"]["b"]
// works even when "a" is absent. A caller can't tell a missing key from a stored null.
const Value& Value::operator[](const std::string& key) const {
    if (type_ != Type::Dict) return kNullValue;
    const auto& m = asDict();
    auto it = m.find(key);
    return it == m.end() ? kNullValue : it->second;
}

const Value& Value::operator[](size_t index) const {
    if (type_ != Type::Array) return kNullValue;
    const auto& a = asArray();
    // An index past the end gives the null value instead of undefined behaviour.
    return index < a.size() ? a[index] : kNullValue;
}

// Counts container entries; strings and data report 0 whatever their length.
size_t Value::size() const {
    if (type_ == Type::Array) return asArray().size();
    if (type_ == Type::Dict) return asDict().size();
    return 0;
}

bool Value::operator==(const Value& o) const {
    // No conversion between types: Integer 1 and Real 1.0 are unequal, as are a String and a Date
    // with the same text.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return std::get<bool>(data_) == std::get<bool>(o.data_);
        case Type::Integer:
            return std::get<int64_t>(data_) == std::get<int64_t>(o.data_);
        case Type::Real: {
            // NaN equals NaN here: a value read back from its own text is the same value.
            const double a = std::get<double>(data_), b = std::get<double>(o.data_);
            return a == b || (std::isnan(a) && std::isnan(b));
        }
        case Type::String:
        case Type::Date:
            return std::get<std::string>(data_) == std::get<std::string>(o.data_);
        case Type::Data:
            return asData() == o.asData();
        // Compares the elements, not the shared pointers, and so recurses through nested
        // containers.
        case Type::Array:
            return asArray() == o.asArray();
        case Type::Dict:
            return asDict() == o.asDict();
    }
    return false;
}

// ---------------------------------------------------------------- reader

namespace {

// Deeper documents are refused: the tree is built recursively, and asset
// files nest a handful of levels at most.
constexpr int kMaxDepth = 256;

// Lets the recursive helpers give up from any depth without passing an error through every return.
// parsePlist catches it, so it does not reach its callers.
struct ParseError {
    std::string message;
};

std::string where(const pugi::xml_node& n) {
    // Built step by step: GCC 12 at -O3 takes "<" + std::string(...) for an overlapping copy.
    std::string out = "<";
    out += n.name();
    out += "> at byte ";
    out += std::to_string(n.offset_debug());
    return out;
}

// An empty string counts as blank, which the check for <true/> and <false/> relies on.
bool isBlank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Text of a leaf element; child elements are an error.
std::string leafText(const pugi::xml_node& n) {
    // One text can arrive as several nodes, for instance around a CDATA section or a comment, so
    // the pieces are joined in order.
    std::string text;
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += c.value();
        else if (c.type() == pugi::node_element)
            throw ParseError{where(n) + " may hold only text, found <" + std::string(c.name()) + ">"};
    }
    return text;
}

// Element children of a container; non-blank text between them is an error.
void requireNoText(const pugi::xml_node& container, const pugi::xml_node& c) {
    // The document is loaded with whitespace nodes kept, so the indentation between elements shows
    // up here and has to be let through.
    if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !isBlank(c.value()))
        throw ParseError{"stray text in " + where(container)};
}

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects 6 bits per digit and emits a byte whenever 8 are ready: digits 19 and 22 make 12 bits,
// giving byte 77 with 4 bits left over. Blanks are skipped, so the text may be wrapped and
// indented.
std::vector<uint8_t> decodeBase64(const std::string& text, const pugi::xml_node& n) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    size_t digits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int d = base64Digit(c);
        if (d < 0 || padding)
            throw ParseError{"bad base64 in " + where(n) +
                             (padding ? ": data after '='" : ": invalid character")};
        // Old bits are shifted out at the top, which is harmless in an unsigned type, since the
        // output takes just the low bits that are still pending.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        ++digits;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // One digit beyond a full group holds 6 bits, too few for a byte. Two or three extra digits
    // are accepted even without the closing '='.
    if (digits % 4 == 1) throw ParseError{"bad base64 in " + where(n) + ": truncated"};
    return out;
}

// Declared ahead because parseDict and parseArray call it and it calls them.
Value parseValue(const pugi::xml_node& n, int depth);

// Elements must alternate between key and value. An empty pendingKey means a key is due; a set one
// means its value is due, and also supplies the position for error messages.
Value parseDict(const pugi::xml_node& n, int depth) {
    ValueMap map;
    pugi::xml_node pendingKey;
    std::string key;
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            requireNoText(n, c);
            continue;
        }
        if (!pendingKey) {
            if (std::strcmp(c.name(), "key") != 0)
                throw ParseError{"expected <key> in " + where(n) + ", found " + where(c)};
            pendingKey = c;
            key = leafText(c);
            continue;
        }
        if (std::strcmp(c.name(), "key") == 0)
            throw ParseError{"key \"" + key + "\" " + where(pendingKey) + " has no value"};
        // Duplicate keys are refused rather than one silently winning: a
        // hand-edited asset with two "frames" would otherwise lose half.
        if (map.count(key)) throw ParseError{"duplicate key \"" + key + "\" " + where(pendingKey)};
        map.emplace(key, parseValue(c, depth + 1));
        // Back to expecting a key. Without the reset the next <key> would be reported as a missing
        // value.
        pendingKey = pugi::xml_node();
    }
    // Catches a last key with nothing after it, which the loop alone would not notice.
    if (pendingKey) throw ParseError{"key \"" + key + "\" " + where(pendingKey) + " has no value"};
    return Value(std::move(map));
}

Value parseArray(const pugi::xml_node& n, int depth) {
    ValueArray arr;
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            requireNoText(n, c);
            continue;
        }
        arr.push_back(parseValue(c, depth + 1));
    }
    return Value(std::move(arr));
}

Value parseValue(const pugi::xml_node& n, int depth) {
    // The top value has depth 1, and leaves count as well: a string inside 255 nested arrays is
    // accepted, inside 256 it is refused. The check comes before the recursion, so it also bounds
    // the stack used here.
    if (depth > kMaxDepth)
        throw ParseError{"nesting deeper than " + std::to_string(kMaxDepth) + " levels at " + where(n)};
    const char* name = n.name();
    if (std::strcmp(name, "dict") == 0) return parseDict(n, depth);
    if (std::strcmp(name, "array") == 0) return parseArray(n, depth);
    // Strings keep their blanks, while numbers, dates and booleans below tolerate surrounding
    // whitespace.
    if (std::strcmp(name, "string") == 0) return Value(leafText(n));
    if (std::strcmp(name, "integer") == 0) {
        const std::string text = trimmed(leafText(n));
        int64_t v = 0;
        bool overflow = false;
        if (!parseInteger(text, v, overflow))
            throw ParseError{(overflow ? "integer out of range \"" : "not an integer \"") + text + "\" in " +
                             where(n)};
        return Value(v);
    }
    if (std::strcmp(name, "real") == 0) {
        const std::string text = trimmed(leafText(n));
        double v = 0;
        bool overflow = false;
        if (!parseReal(text, v, overflow))
            throw ParseError{(overflow ? "real out of range \"" : "not a real \"") + text + "\" in " +
                             where(n)};
        return Value(v);
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        if (!isBlank(leafText(n).c_str())) throw ParseError{where(n) + " must be empty"};
        // Only the two names tested above get here, so the first letter decides.
        return Value(name[0] == 't');
    }
    if (std::strcmp(name, "date") == 0) return Value::date(trimmed(leafText(n)));
    if (std::strcmp(name, "data") == 0) return Value::data(decodeBase64(leafText(n), n));
    // Also where a <key> directly inside an array ends up.
    throw ParseError{"unknown element " + where(n)};
}

}  // namespace

// Does not let parse errors or a failed allocation escape: the result carries either a value or an
// error text.
PlistResult parsePlist(const std::string& xml) {
    PlistResult result;
    try {
        pugi::xml_document doc;
        // Whitespace-only text is kept so that <string> </string> reads as a space.
        const auto parsed = doc.load_buffer(xml.data(), xml.size(),
                                            pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        if (!parsed) {
            result.error = std::string("XML error: ") + parsed.description() + " at byte " +
                           std::to_string(parsed.offset);
            return result;
        }
        pugi::xml_node root;
        // Takes the first element as the root and passes over other kinds of node before it.
        for (auto c = doc.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) {
                root = c;
                break;
            }
        }
        if (!root) {
            result.error = "no root element";
            return result;
        }
        if (std::strcmp(root.name(), "plist") != 0) {
            result.error = "root element is " + where(root) + ", expected <plist>";
            return result;
        }
        pugi::xml_node top;
        for (auto c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                requireNoText(root, c);
                continue;
            }
            // The loop runs to the end before anything is parsed, so a second value is refused
            // without building the first.
            if (top) throw ParseError{"<plist> holds more than one value: extra " + where(c)};
            top = c;
        }
        if (!top)
            throw ParseError{"<plist> at byte " + std::to_string(root.offset_debug()) + " holds no value"};
        result.value = parseValue(top, 1);
    } catch (const ParseError& e) {
        // Makes sure that no value is left beside the error.
        result.value.reset();
        result.error = e.message;
    } catch (const std::bad_alloc&) {
        result.value.reset();
        result.error = "out of memory";
    }
    return result;
}

// ---------------------------------------------------------------- writer

namespace {

void appendEscaped(std::string& out, const std::string& s) {
    // Works byte by byte, which leaves UTF-8 intact because bytes of multi-byte characters match
    // none of the cases. Each input byte is handled once, so a text that already reads &lt;
    // becomes &amp;lt; and comes back unchanged.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // A literal CR would be folded into a line end by the reader.
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
}

void appendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for an empty or one-byte input.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // The missing bytes count as zero bits. A single byte 77 gives digits 19 and 16 plus two '=',
    // and decodeBase64 gets 77 back from the first 8 of those 12 bits.
    if (rest == 1) {
        const uint32_t v = uint32_t{bytes[i]} << 16;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += '=';
    }
}

void writeValue(std::string& out, const Value& v, int indent) {
    const std::string pad(static_cast<size_t>(indent), '\t');
    switch (v.type()) {
        case Value::Type::Null:
            return;  // no plist form; containers leave it out
        case Value::Type::Bool:
            out += pad + (v.asBool() ? "<true/>\n" : "<false/>\n");
            return;
        case Value::Type::Integer:
            out += pad + "<integer>" + std::to_string(v.asInt()) + "</integer>\n";
            return;
        case Value::Type::Real:
            out += pad + "<real>" + realText(v.asDouble()) + "</real>\n";
            return;
        case Value::Type::String:
            // No line break or indentation inside the tags: leafText would read it back as part of
            // the string.
            out += pad + "<string>";
            appendEscaped(out, v.asString());
            out += "</string>\n";
            return;
        case Value::Type::Date:
            out += pad + "<date>";
            appendEscaped(out, v.asString());
            out += "</date>\n";
            return;
        case Value::Type::Data:
            out += pad + "<data>";
            appendBase64(out, v.asData());
            out += "</data>\n";
            return;
        case Value::Type::Array:
            out += pad + "<array>\n";
            // A null element writes nothing, so the elements after it move down: 1, null, 2 is
            // read back as two entries.
            for (const auto& e : v.asArray()) writeValue(out, e, indent + 1);
            out += pad + "</array>\n";
            return;
        case Value::Type::Dict:
            out += pad + "<dict>\n";
            for (const auto& [k, e] : v.asDict()) {
                // Tested before the key is written; a <key> without a value would be refused by
                // parseDict.
                if (e.isNull()) continue;
                out += pad + "\t<key>";
                appendEscaped(out, k);
                out += "</key>\n";
                writeValue(out, e, indent + 1);
            }
            out += pad + "</dict>\n";
            return;
    }
}

}  // namespace

std::string writePlist(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // A <plist> without a value is refused by parsePlist, so a null root is written as an empty
    // dictionary and reads back as one, not as null.
    if (root.isNull())
        out += "<dict/>\n";
    else
        writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace engine
