// How the settings area is reached from the main menu, and what a page
// address may be configured to.
#include <fstream>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"

namespace {

using gametest::GameTest;

// Checks two edges of the settings area: the main menu's ways in, judged by the recorded scene
// changes, and the loading of page addresses, judged by the resulting configuration and the log.
TEST_F(GameTest, TheSettingsButtonAndTheGiftEntriesFadeToTheGate) {
    struct Case {
        const char* button;
        bool openDropdown;
        const char* opens;
    };
    for (const Case c : {Case{"b_setting", false, "Verifikasi/fade/0.5"},
                         Case{"b_wrenharbor_store", true, "Verifikasi/fade/0.5"},
                         Case{"b_more_games", true, "Verifikasi/fade/0.5"}}) {
        SCOPED_TRACE(c.button);
        restart();
        h->run(MainMenu::createScene());
        h->frames(1);
        // The two gift entries are tapped only after the drop-down has been opened and given a
        // second.
        if (c.openDropdown) {
            ASSERT_TRUE(h->tapName("b_gift"));
            h->advance(1.0);
        }
        // Empties the trace so that only the entry's own tap and scene change are compared.
        h->clearEvents();
        ASSERT_TRUE(h->tapName(c.button));
        h->frames(1);
        EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
    }
}

TEST_F(GameTest, OnlyAnHttpsAddressReplacesAShippedPage) {
    // load() changes the configuration shared by the whole process, so a copy is kept and put back
    // at the end.
    const AppConfig saved = AppConfig::current();
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "pages_config.plist";
    // One refused and one accepted address in the same file show that each key is judged alone.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>storePage</key><string>http://toko.example.org/</string>"
                           "<key>moreAppsPage</key><string>https://toko.example.org/lain</string>"
                           "</dict></plist>\n";
    h->engine().files().addSearchPath(dir, true);
    h->clearEvents();
    AppConfig::load(h->engine().files(), "pages_config.plist");
    EXPECT_EQ(AppConfig::current().storePage, "web/toko.html");
    EXPECT_EQ(AppConfig::current().moreAppsPage, "https://toko.example.org/lain");
    int warnings = 0;
    for (const auto& e : h->events("log")) warnings += e.str("text").find("storePage") != std::string::npos ? 1 : 0;
    // The refused key has to be named in exactly one log line.
    EXPECT_EQ(warnings, 1);
    AppConfig::current() = saved;
}

}  // namespace
