// Scene dumps and trace lines as JSON, read with nlohmann::json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace test {

using Json = nlohmann::json;

// Strict: throws on malformed text, trailing text, and (unlike the library's
// own parse, which keeps the last) a key given twice in one object.
Json parseJson(const std::string& text);

}  // namespace test
