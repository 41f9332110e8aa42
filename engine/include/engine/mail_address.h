// A bare mail address ("name@example.org"): what a "mailto:" link may carry
// on its own. No '?', '&', '/', '%', spaces or anything else that would add
// headers, attachments or a second recipient.
#pragma once

#include <cctype>
#include <string>

namespace engine {

inline bool isBareMailAddress(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.size() > 254) return false;
    for (size_t i = 0; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (i == at) continue;
        const bool local = i < at;
        if (std::isalnum(c) || c == '.' || c == '-' || (local && (c == '_' || c == '+'))) continue;
        return false;  // a second '@' too
    }
    return address.front() != '.' && address.back() != '.';
}

}  // namespace engine
