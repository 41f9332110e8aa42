// Every link out of the app from a child's screen opens the parental gate
// first and the link only once the gate is passed; back from the gate opens
// nothing. Inside the settings, behind the gate already, links open at once.
#include <functional>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "app/settings/gate_reader.h"
#include "learn/Belajar.h"
#include "settings/Setting.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "song/Ulangi.h"

namespace {

using gametest::GameTest;

// What went out of the app so far: host requests other than analytics and
// advertising, links, web pages and the end of the app, in order.
std::vector<std::string> outside(const test::Harness& h) {
    // Flattens the event log to short strings such as "host ShowRateReview", so that comparing
    // lists checks order and count along with the names. For a web page only the load is noted,
    // not its address.
    std::vector<std::string> out;
    for (const auto& e : h.events()) {
        if (e.ev == "host") {
            const std::string m = e.str("method");
            if (m != "trackLayar" && m.find("Banner") == std::string::npos) out.push_back("host " + m);
        } else if (e.ev == "link") {
            out.push_back("link " + e.str("url"));
        } else if (e.ev == "web" && e.str("op") == "load") {
            out.push_back("web");
        } else if (e.ev == "exit") {
            out.push_back("exit");
        }
    }
    return out;
}

// One row of the table: the tests show screen, run tap and compare what follows with the other
// fields. The text in after has the form scenes() gives, class/transition/seconds, such as
// "Belajar/fade/0.5".
struct LinkOut {
    const char* what;
    std::function<std::shared_ptr<engine::Scene>()> screen;
    std::function<void(test::Harness&)> tap;  // on the child's screen, shown and settled
    std::vector<std::string> opens;           // once the gate is passed
    std::string after;                        // the scene that comes after the link ("" = none)
    const char* backTo;
    int touches = 1;  // tap sounds on the child's screen
};

// A fatal assertion leaves only the function it stands in, so a failed tap marks the test as
// failed while the caller's next steps still run.
void tapNamed(test::Harness& h, const std::string& name) { ASSERT_TRUE(h.tapName(name)) << name; }

const std::vector<LinkOut>& linksOut() {
    // Built once and shared by the tests. The double tap test takes entry 0 and taps b_youtube on
    // it, so the video channel has to stay first.
    static const std::vector<LinkOut> links = {
        {"main menu: video channel", [] { return MainMenu::createScene(); },
         [](test::Harness& h) { tapNamed(h, "b_youtube"); }, {"host OpenYoutubeChannel"}, "MainMenu/fade/0.5",
         "MainMenu"},
        {"main menu: store page", [] { return MainMenu::createScene(); },
         [](test::Harness& h) {
             tapNamed(h, "b_gift");
             h.advance(1.0);
             tapNamed(h, "b_wrenharbor_store");
         },
         {"web"}, "Marketplace/none/0.0", "MainMenu", 2},
        {"main menu: other apps", [] { return MainMenu::createScene(); },
         [](test::Harness& h) {
             tapNamed(h, "b_gift");
             h.advance(1.0);
             tapNamed(h, "b_more_games");
         },
         {"web"}, "MoreGames/none/0.0", "MainMenu", 2},
        {"main menu: rating from the exit box", [] { return MainMenu::createScene(); },
         [](test::Harness& h) {
             // The exit box is reached by a key, not a tap, so only the review button sounds and
             // touches stays 1. The app ends here, so no scene follows and after is empty.
             h.key(engine::KeyCode::Back);
             h.advance(1.2);
             ASSERT_TRUE(h.tapImage("menu/b_review.png"));
         },
         {"host ShowRateReview", "exit"}, "", "MainMenu"},
        {"learning menu: sibling app", [] { return Belajar::createScene(); },
         [](test::Harness& h) { ASSERT_TRUE(h.tapImage("stage/belajar4.png")); },
         {"host OpenIntentURL"}, "Belajar/fade/0.5", "Belajar"},
        {"song popup: promotion", [] { return Ulangi::createScene(); },
         [](test::Harness& h) { ASSERT_TRUE(h.tapImage("popup/ads_lagu_anak.png")); },
         {"host OpenIntentURL"}, "Ulangi/fade/0.5", "Ulangi"},
    };
    return links;
}

class LinksOut : public GameTest {
protected:
    // Starts over for each link. What the screen logged while coming in is cleared before the tap,
    // so that the checks see only what the tap did; the 0.6 seconds then outlast the 0.5 second
    // fade to the gate.
    void showChildScreen(const LinkOut& link) {
        restart();
        h->run(link.screen());
        h->advance(2.2);
        h->clearEvents();
        link.tap(*h);
        h->advance(0.6);
    }
};

TEST_F(LinksOut, EachLinkOutOfAChildsScreenOpensTheGateFirstAndTheLinkOnlyOnceItIsPassed) {
    for (const LinkOut& link : linksOut()) {
        SCOPED_TRACE(link.what);
        showChildScreen(link);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Verifikasi/fade/0.5"});
        EXPECT_EQ(h->rootClass(), "Verifikasi");
        EXPECT_EQ(plays("sound/touch.mp3"), link.touches);
        EXPECT_TRUE(outside(*h).empty()) << ::testing::PrintToString(outside(*h));

        // With the 0.6 seconds before, the gate has had 2.2 seconds when it is answered. Clearing
        // drops its own scene change, which would otherwise head the list compared below.
        h->advance(1.6);
        h->clearEvents();
        ASSERT_TRUE(gatetest::answerGate(*h));
        EXPECT_TRUE(outside(*h).empty());  // not before the gate's way out
        h->advance(2.0);
        EXPECT_EQ(outside(*h), link.opens);
        EXPECT_EQ(scenes(), link.after.empty() ? std::vector<std::string>{} : std::vector<std::string>{link.after});
    }
}

TEST_F(LinksOut, BackFromTheGateReturnsToTheChildsScreenAndOpensNothing) {
    for (const LinkOut& link : linksOut()) {
        SCOPED_TRACE(link.what);
        showChildScreen(link);
        h->advance(1.2);
        h->key(engine::KeyCode::Back);
        h->advance(1.2);
        EXPECT_EQ(h->rootClass(), link.backTo);
        // The events were last cleared before the tap, so the empty list covers the tap, the gate
        // and the way back.
        EXPECT_TRUE(outside(*h).empty()) << ::testing::PrintToString(outside(*h));
    }
}

TEST_F(LinksOut, ADoubleTapOpensOneGate) {
    const LinkOut& channel = linksOut()[0];
    restart();
    h->run(channel.screen());
    h->advance(2.2);
    h->clearEvents();
    tapNamed(*h, "b_youtube");
    // Nothing is advanced between the two taps. A second gate would show as a second entry in
    // scenes().
    tapNamed(*h, "b_youtube");
    h->advance(1.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Verifikasi/fade/0.5"});
}

TEST_F(GameTest, TheLinksInsideTheSettingsOpenAtOnce) {
    h->run(Setting::createScene());
    h->advance(2.5);
    struct Case {
        const char* button;
        std::string opens;
    };
    for (const Case& c : {Case{"b_rate", "host ShowRateReview"}, Case{"b_add", "host openPublisherPage"},
                          Case{"b_mail", "host showMail"}}) {
        SCOPED_TRACE(c.button);
        h->clearEvents();
        ASSERT_TRUE(h->tapName(c.button));
        // Nothing is advanced between the tap and this check, so the request has to go out within
        // the tap itself.
        EXPECT_EQ(outside(*h), std::vector<std::string>{c.opens});
        EXPECT_TRUE(scenes().empty());
    }
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_fb"));
    const auto out = outside(*h);
    ASSERT_EQ(out.size(), 1u);
    // The address is left open: rfind at position 0 only checks that the entry starts with the
    // prefix outside() gives a link.
    EXPECT_EQ(out[0].rfind("link ", 0), 0u) << out[0];
    EXPECT_TRUE(scenes().empty());
}

}  // namespace
