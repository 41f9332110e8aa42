/*
 * Parses JSON through a callback that tracks the keys of each open object and throws on a repeat.
 */
#include "support/json.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace test {

Json parseJson(const std::string& text) {
    // The innermost object is last, so {"a":{"a":1}} passes while {"a":1,"a":2} throws.
    std::vector<std::set<std::string>> keys;  // one set per object being read
    const Json::parser_callback_t refuseDuplicates = [&keys](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: keys.emplace_back(); break;
            case Json::parse_event_t::object_end: keys.pop_back(); break;
            case Json::parse_event_t::key:
                if (!keys.back().insert(parsed.get<std::string>()).second)
                    throw std::runtime_error("json: duplicate key " + parsed.get<std::string>());
                break;
            default: break;
        }
        // True keeps the parsed value; false would discard it.
        return true;
    };
    return Json::parse(text, refuseDuplicates);
}

}  // namespace test
