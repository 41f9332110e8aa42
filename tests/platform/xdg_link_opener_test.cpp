// Which addresses the desktop link opener hands to xdg-open.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "desktop/xdg_link_opener.h"
#include "engine/scratch.h"

namespace {

// Each row pairs an address with the expected verdict, and the accepted rows vary scheme, letter
// case and address form. Refused rows cover a bare scheme, another scheme, an option-like string,
// a space and a line break.
TEST(XdgLinkOpener, OnlyWebAndMailAddressesAreOpened) {
    const struct { const char* url; bool allowed; } cases[] = {
        {"https://play.google.com/store/apps/details?id=id.example", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"mailto:halo@example.org", true},
        {"mailto:", false},
        {"mailto:first.last+tag@mail.example.org", true},
        // Only the bare address: no headers, attachments or more recipients.
        {"mailto:a@b?attach=/etc/passwd", false},
        {"mailto:a@b&cc=c@d", false},
        {"mailto:a@b,c@d", false},
        {"mailto:a@b@c", false},
        {"mailto:a%40b@c", false},
        {"mailto:@example.org", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=id.example", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {"", false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the address is
    // printed to identify the row.
    for (const auto& c : cases) EXPECT_EQ(engine::XdgLinkOpener::isAllowed(c.url), c.allowed) << c.url;
}

// PATH entries that are empty or relative mean the current directory: an
// xdg-open planted there is never the one started.
TEST(XdgLinkOpener, TheOpenerIsLookedUpOnlyInAbsoluteFolders) {
    lmtest::ScratchDir dir;
    auto plant = [&](const std::string& name) {
        const std::string full = dir.put(name, "#!/bin/sh\nexit 0\n");
        ::chmod(full.c_str(), 0755);
        return full;
    };
    // These two are bait: once the test runs inside the scratch folder, an empty or "." entry
    // would reach the first and "bin" the second.
    plant("xdg-open");
    plant("bin/xdg-open");
    const std::string trusted = plant("trusted/xdg-open");
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    // Relative entries resolve against the working directory, so the bait is only reachable after
    // this change.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // The expected fallback depends on the machine: the standard opener where it is executable,
    // otherwise an empty string.
    const std::string fallback = ::access(engine::XdgLinkOpener::kStandardOpener, X_OK) == 0
                                     ? engine::XdgLinkOpener::kStandardOpener
                                     : "";
    const std::string trustedDir = dir.file("trusted");
    // With "bin:" before the absolute folder, the search must pass over bin/xdg-open and return
    // the later one. The trailing slash in the last row must not show up as a doubled slash in the
    // result.
    const struct { std::string path; std::string found; } cases[] = {
        {"", fallback},
        {":", fallback},
        {"::" + dir.file("nowhere"), fallback},
        {".:bin", fallback},
        {"bin:" + trustedDir, trusted},
        {":" + trustedDir + "/", trusted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::XdgLinkOpener::findOpener(c.path.c_str()), c.found) << "PATH=" << c.path;
    // A null pointer is what getenv returns for an unset PATH.
    EXPECT_EQ(engine::XdgLinkOpener::findOpener(nullptr), fallback);
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(::chdir(here), 0);
}

}  // namespace
