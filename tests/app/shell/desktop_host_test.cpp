// The desktop stand-in for the host activity: analytics stay in a local
// file, store and other requests become links, advertising shows nothing;
// and the configuration those links come from.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/scratch.h"
#include "shell/AdmobHelper.h"
#include "shell/AppConfig.h"
#include "shell/DesktopHost.h"
#include "support/harness.h"

namespace {

// Runs the harness with DesktopHost as its host, then reads what came of each request from the
// "link" events and the analytics file.
class DesktopHostTest : public ::testing::Test {
protected:
    DesktopHostTest() : h(config()) {}
    // The configuration outlives the harness, so it is put back to the built-in defaults on both
    // sides of every test.
    void SetUp() override { AppConfig::current() = AppConfig{}; }
    void TearDown() override { AppConfig::current() = AppConfig{}; }

    // Static because the constructor calls it to build h, before that member exists.
    static test::HarnessConfig config() {
        test::HarnessConfig c;
        c.backends = [](engine::EngineConfig& e) {
            // The file name is derived from the settings file, and analytics() below must build it
            // the same way to find it.
            e.host = std::make_unique<DesktopHost>(e.settingsFile + ".analytics");
        };
        return c;
    }
    // The addresses the host asked to open, in order; a refused request leaves no entry.
    std::vector<std::string> links() const {
        std::vector<std::string> out;
        for (const auto& e : h.events("link")) out.push_back(e.str("url"));
        return out;
    }
    std::string analytics() const {
        std::ifstream in(h.settingsFile() + ".analytics");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test::Harness h;
};

TEST_F(DesktopHostTest, AnalyticsGoToALocalFileAndNowhereElse) {
    AdmobHelper::setScreenName("Main Menu");
    AdmobHelper::LogFirebaseEvent("Play Zarirur");
    // One line per call in call order: the kind, a tab, the text and a newline.
    EXPECT_EQ(analytics(), "screen\tMain Menu\nevent\tPlay Zarirur\n");
    EXPECT_TRUE(links().empty());
    const auto host = h.events("host");
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[0].str("method"), "trackLayar");
    // The Java form of a method that takes one String and returns nothing.
    EXPECT_EQ(host[0].str("signature"), "(Ljava/lang/String;)V");
}

TEST_F(DesktopHostTest, RequestsBecomeTheConfiguredLinks) {
    const AppConfig& c = AppConfig::current();
    // Only the id is carried over: this market address becomes storeWebPrefix followed by
    // "id.example.sibling".
    AdmobHelper::openIntentURL("market://details?id=id.example.sibling");
    AdmobHelper::showRateReview();
    AdmobHelper::openPublisherPage();
    AdmobHelper::openYoutube();
    AdmobHelper::ShowMail();
    // The three advertising calls must add nothing, so eight requests give only the five links
    // expected below.
    AdmobHelper::ShowAdInterstitial();
    AdmobHelper::showBannerAd();
    AdmobHelper::hideBannerAd();
    const std::vector<std::string> expected = {
        c.storeWebPrefix + "id.example.sibling", c.storeWebPrefix + c.appPackageId, c.publisherPage,
        c.videoChannel, "mailto:" + c.mailAddress};
    EXPECT_EQ(links(), expected);
}

TEST_F(DesktopHostTest, AStoreLinkWhosePackageIdIsNotPlainIsRefused) {
    // In turn: an empty id, a second parameter, a path that climbs, and a space. Any of them would
    // change the web address the id is appended to.
    for (const char* url : {"market://details?id=", "market://details?id=a&b=c", "market://details?id=x/../y",
                            "market://details?id=a b"}) {
        AdmobHelper::openIntentURL(url);
    }
    EXPECT_TRUE(links().empty());
}

TEST_F(DesktopHostTest, AMailAddressThatIsNotBareOpensNothing) {
    // Each entry breaks the form name@host in its own way: a query, an ampersand, a slash, a
    // space, no @ at all, nothing, and two @ signs.
    for (const char* address : {"a@b?attach=/etc/passwd", "a@b&cc=c@example.org", "a@b/c", "a b@c", "nobody",
                                "", "a@b@c"}) {
        AppConfig::current().mailAddress = address;
        AdmobHelper::ShowMail();
    }
    EXPECT_TRUE(links().empty());
    // A plain address must still open. This shows that the empty list above came from the check on
    // the address, not from a ShowMail() that never opens anything.
    AppConfig::current().mailAddress = "orangtua@example.org";
    AdmobHelper::ShowMail();
    EXPECT_EQ(links(), std::vector<std::string>{"mailto:orangtua@example.org"});
}

TEST(AppConfigFile, KeysOverrideTheDefaultsAndTheRestStay) {
    test::Harness h;
    AppConfig::load(h.engine().files(), "config/custom.plist");
    const AppConfig& c = AppConfig::current();
    EXPECT_EQ(c.mailAddress, "orangtua@example.org");
    EXPECT_EQ(c.learnSiblingPackageId, "org.example.sibling");
    EXPECT_EQ(c.videoChannel, AppConfig{}.videoChannel);  // not a string: the default stays
    EXPECT_EQ(c.storeWebPrefix, AppConfig{}.storeWebPrefix);
    // This test does not use the fixture above, so it has to restore the defaults itself; the same
    // holds for the other AppConfigFile tests.
    AppConfig::current() = AppConfig{};
}

// Searches for part of a message, so the wording around it may change without breaking the tests.
bool warnedAbout(const test::Harness& h, const std::string& what) {
    for (const auto& e : h.events("log"))
        if (e.str("text").find(what) != std::string::npos) return true;
    return false;
}

TEST(AppConfigFile, TheShippedFileLoadsWithoutAWordAndAMisspeltKeyIsNamed) {
    test::Harness h;
    AppConfig::load(h.engine().files());
    // Checked before the second load, whose warnings would otherwise be in the same log.
    EXPECT_TRUE(h.events("log").empty());
    EXPECT_FALSE(AppConfig::current().hostActivityClass.empty());
    AppConfig::load(h.engine().files(), "config/custom.plist");
    EXPECT_TRUE(warnedAbout(h, "videoChannel is not a text"));
    EXPECT_TRUE(warnedAbout(h, "unknown key mailAdress"));
    AppConfig::current() = AppConfig{};
}

TEST(AppConfigFile, ABrokenFileKeepsTheDefaultsWithAWarning) {
    test::Harness h;
    // Set beforehand to show that a failed load ends with the defaults and does not keep what an
    // earlier load or test left behind.
    AppConfig::current().mailAddress = "stale@example.org";
    AppConfig::load(h.engine().files(), "config/broken.plist");
    EXPECT_EQ(AppConfig::current().mailAddress, AppConfig{}.mailAddress);
    bool warned = false;
    for (const auto& e : h.events("log"))
        warned = warned || e.str("text").find("config/broken.plist") != std::string::npos;
    EXPECT_TRUE(warned);
    AppConfig::current() = AppConfig{};
}

// An address or id far longer than any (a megabyte of a page address) is
// not taken: it would be drawn in the plain panel of a web page.
TEST(AppConfigFile, AValueLongerThanItsPlaceKeepsTheDefault) {
    // Declared before the harness and therefore destroyed after it, so the folder exists for as
    // long as the harness may search it.
    lmtest::ScratchDir dir;
    // 1 << 20 is 1,048,576 letters, far above the limit of 2048 named in the warning.
    dir.put("long.plist", "<plist><dict><key>moreAppsPage</key><string>https://example.org/" +
                              std::string(1 << 20, 'a') + "</string><key>mailAddress</key>"
                              "<string>orangtua@example.org</string></dict></plist>");
    test::Harness h;
    h.engine().files().addSearchPath(dir.path(), true);
    AppConfig::load(h.engine().files(), "long.plist");
    EXPECT_EQ(AppConfig::current().moreAppsPage, AppConfig{}.moreAppsPage);
    // The key that is too long loses only its own value; the one after it is still read.
    EXPECT_EQ(AppConfig::current().mailAddress, "orangtua@example.org");
    EXPECT_TRUE(warnedAbout(h, "moreAppsPage is longer than 2048 characters"));
    // Exactly one warning, so the valid key was accepted without comment.
    EXPECT_EQ(h.events("log").size(), 1u);
    AppConfig::current() = AppConfig{};
}

}  // namespace
