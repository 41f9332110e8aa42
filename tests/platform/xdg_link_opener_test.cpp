// Which addresses the desktop link opener hands to xdg-open.
#include <gtest/gtest.h>

#include "desktop/xdg_link_opener.h"

namespace {

TEST(XdgLinkOpener, OnlyWebAndMailAddressesAreOpened) {
    const struct { const char* url; bool allowed; } cases[] = {
        {"https://play.google.com/store/apps/details?id=id.example", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"mailto:halo@example.org", true},
        {"mailto:", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=id.example", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::XdgLinkOpener::isAllowed(c.url), c.allowed) << c.url;
}

}  // namespace
