/*
 * Turns trace events into single JSON objects and hands each one to the registered listeners.
 * Trace::emit stamps the event with the clock's time and calls the listeners in the order they
 * were added. toJson renders time, name and fields, and strings and keys go through jsonQuote so
 * that the output stays valid UTF-8 JSON. The typed readers look a key up in the same field list
 * and fall back to an empty string or zero rather than fail.
 */
#include "engine/trace.h"

#include <cmath>
#include <cstdio>

#include "engine/utf8.h"

namespace engine {

namespace {

// JSON has no spelling for NaN or infinity, so these become null. Other values keep six
// significant digits: 1234567.0 prints as 1.23457e+06.
std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

void appendValue(std::string& out, const TraceValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        out += jsonQuote(*s);
    } else if (const auto* i = std::get_if<int64_t>(&v)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        out += number(*d);
    } else if (const auto* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else if (const auto* arr = std::get_if<std::vector<std::string>>(&v)) {
        out += '[';
        for (size_t k = 0; k < arr->size(); ++k) {
            if (k) out += ',';
            out += jsonQuote((*arr)[k]);
        }
        out += ']';
    }
}

}  // namespace

std::string jsonQuote(const std::string& raw) {
    // JSON is UTF-8: a string with bytes that are not (a file name, a
    // data file's word) is written with U+FFFD where the text layout has it.
    bool ascii = true;
    for (unsigned char c : raw) ascii = ascii && c < 0x80;
    const std::string valid = ascii ? std::string() : toValidUtf8(raw);
    const std::string& s = ascii ? raw : valid;
    std::string out = "\"";
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative, pass the
    // c < 0x20 test and be escaped as a control character.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

// The first match wins. The pointer refers into fields, so it must not outlive the event or a
// change to its list.
const TraceValue* TraceEvent::field(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

std::string TraceEvent::str(const std::string& key) const {
    const auto* v = field(key);
    if (!v) return {};
    const auto* s = std::get_if<std::string>(v);
    return s ? *s : std::string{};
}

// A missing key and a field of another type both give 0.0; use field() to tell them from a real
// zero.
double TraceEvent::num(const std::string& key) const {
    const auto* v = field(key);
    if (!v) return 0.0;
    if (const auto* i = std::get_if<int64_t>(v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
    return 0.0;
}

std::string TraceEvent::toJson() const {
    char tbuf[32];
    std::snprintf(tbuf, sizeof tbuf, "%.3f", t);
    std::string out = "{\"t\":";
    out += tbuf;
    out += ",\"ev\":";
    out += jsonQuote(ev);
    for (const auto& [k, v] : fields) {
        out += ',';
        out += jsonQuote(k);
        out += ':';
        appendValue(out, v);
    }
    out += '}';
    return out;
}

int Trace::addListener(Listener l) {
    listeners_.emplace_back(nextHandle_, std::move(l));
    return nextHandle_++;
}

void Trace::removeListener(int handle) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->first == handle) {
            listeners_.erase(it);
            return;
        }
    }
}

void Trace::emit(std::string ev, Fields fields) {
    // With nobody listening, the clock is not even asked.
    if (listeners_.empty()) return;
    TraceEvent e{clock_ ? clock_() : 0.0, std::move(ev), std::move(fields)};
    // A listener may remove itself while being told.
    auto snapshot = listeners_;
    // Looping over the copy keeps the iterators valid when the list changes. A listener removed by
    // an earlier one in this round is still called, and one added during it first hears the next
    // event.
    for (auto& [h, l] : snapshot) l(e);
}

}  // namespace engine
