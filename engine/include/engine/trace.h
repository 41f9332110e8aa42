// The event sink every engine service reports to: scene changes, audio,
// stored-setting writes, host calls, links, web-view loads, debug lines.
// The headless driver writes it as JSON lines; tests read it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using TraceValue = std::variant<std::string, int64_t, double, bool, std::vector<std::string>>;

struct TraceEvent {
    double t = 0.0;  // engine seconds since launch
    std::string ev;
    std::vector<std::pair<std::string, TraceValue>> fields;

    const TraceValue* field(const std::string& key) const;
    std::string str(const std::string& key) const;    // "" when absent or not text
    double num(const std::string& key) const;         // 0 when absent; ints widen
    // One JSON object: {"t":1.234,"ev":"...",<fields in order>}
    std::string toJson() const;
};

class Trace {
public:
    using Listener = std::function<void(const TraceEvent&)>;
    using Fields = std::vector<std::pair<std::string, TraceValue>>;

    int addListener(Listener l);
    void removeListener(int handle);
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    void emit(std::string ev, Fields fields = {});

private:
    std::function<double()> clock_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextHandle_ = 1;
};

// Escapes `s` as a JSON string literal, quotes included.
std::string jsonQuote(const std::string& s);

}  // namespace engine
