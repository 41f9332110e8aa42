// Where an embedded page may go: the navigation rule of the web-view
// widget, shared by every browser backend. Standard library only, so the
// browser helper process can use it as it is.
#pragma once

#include <string>

namespace engine {

struct UrlParts {
    bool valid = false;
    std::string scheme;  // lower case
    std::string host;    // lower case; "" for file addresses
    int port = -1;       // the scheme's default when none is written
    std::string path;    // decoded; for files "/.." steps already refused
};

// Splits an http, https or file address; anything else (or a malformed one) is not valid.
UrlParts parseUrl(const std::string& url);

// Whether a page opened at `home` may navigate to `target`: for web
// addresses the same scheme, host and port (an https page stays on https);
// for a shipped page (a file address) a file in the home page's folder or
// below it. Every other scheme is refused.
bool mayNavigate(const std::string& home, const std::string& target);

// "file://" + the absolute path, each byte outside the plain set percent-encoded.
std::string fileUrl(const std::string& absolutePath);

}  // namespace engine
