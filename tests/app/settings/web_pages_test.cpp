// The two web-page scenes: banner hidden while shown and asked for again
// on leaving, the page below the header band, reload without leaving, and
// the browser gone the moment the scene is left.
#include <memory>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "engine/web_view.h"
#include "settings/Marketplace.h"
#include "settings/MoreGames.h"
#include "shell/AppConfig.h"

namespace {

using gametest::GameTest;

// What the browser backends were asked, shared by every view made.
struct BrowserLog {
    // Rises with each view built and falls with each one destroyed, so alive back at 0 means the
    // destructor has run, while made keeps the total.
    int made = 0, alive = 0;
    // A test flips this by hand. It starts false, so a new page counts as not yet shown until the
    // test says otherwise.
    bool shows = false;  // what the browser says about its page
    // Kept in call order as plain text: "fit" or "nofit", "load " plus the address, or "reload".
    std::vector<std::string> calls;
    engine::Rect frame;
};

// A browser without a page: it writes each request into the shared log and answers showsPage()
// from the flag there. The log is held by shared_ptr, so a test can still read it after the scene
// has destroyed the view.
class RecordingView : public engine::WebView {
public:
    explicit RecordingView(std::shared_ptr<BrowserLog> log) : log_(std::move(log)) { ++log_->made, ++log_->alive; }
    ~RecordingView() override { --log_->alive; }
    void loadURL(const std::string& url) override { log_->calls.push_back("load " + url); }
    void reload() override { log_->calls.push_back("reload"); }
    void setScalesPageToFit(bool fit) override { log_->calls.push_back(fit ? "fit" : "nofit"); }
    void setFrame(const engine::Rect& r) override { log_->frame = r; }
    void setVisible(bool) override {}
    bool showsPage() const override { return log_->shows; }

private:
    std::shared_ptr<BrowserLog> log_;
};

class RecordingFactory : public engine::WebViewFactory {
public:
    explicit RecordingFactory(std::shared_ptr<BrowserLog> log) : log_(std::move(log)) {}
    std::unique_ptr<engine::WebView> create() override { return std::make_unique<RecordingView>(log_); }

private:
    std::shared_ptr<BrowserLog> log_;
};

// One row per scene, so the tests can loop over both. The field shipped is only the tail of the
// address; what comes before it depends on where the resources lie, so the tests search for it
// instead of comparing whole addresses.
struct Page {
    const char* name;
    std::shared_ptr<engine::Scene> (*make)();
    const char* shipped;
};
const Page kPages[] = {{"Marketplace", &Marketplace::createScene, "web/toko.html"},
                       {"MoreGames", &MoreGames::createScene, "web/aplikasi.html"}};

// Each test starts with the harness of GameTest; those that must see the browser's side call
// withBrowser() to replace it with one whose web views are recorded.
class WebPagesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        saved = AppConfig::current();
    }
    void TearDown() override {
        AppConfig::current() = saved;
        GameTest::TearDown();
    }
    // Gives the test a new log and a new harness, so a loop over the pages starts each round with
    // made, alive and calls empty.
    void withBrowser() {
        log = std::make_shared<BrowserLog>();
        test::HarnessConfig config;
        auto shared = log;
        // Captures the local copy of the pointer, not this, so the callback stays tied to its own
        // log even after a later call has replaced the member.
        config.backends = [shared](engine::EngineConfig& e) {
            e.webViews = std::make_unique<RecordingFactory>(shared);
        };
        // The old harness must be gone before the next is built: assigning straight to h would
        // construct the new one while the old one still lived. The audio manager is reached
        // through static calls, so it is reset in between.
        h.reset();
        MyAudioManager::resetForTesting();
        h = std::make_unique<test::Harness>(config);
    }
    // The methods asked of the host activity, in order, since the harness started or its events
    // were last cleared.
    std::vector<std::string> hostCalls() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("host")) out.push_back(e.str("method"));
        return out;
    }
    std::vector<std::string> webOps() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("web")) out.push_back(e.str("op") + " " + e.str("url"));
        return out;
    }

    // The configuration is one object for the whole process. The copy is taken in SetUp and put
    // back in TearDown, so a test may change addresses without affecting the next one.
    AppConfig saved;
    std::shared_ptr<BrowserLog> log;
};

TEST_F(WebPagesTest, EnteringHidesTheBannerAndLoadsTheShippedPageBelowTheHeaderScaledToFit) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.name);
        withBrowser();
        h->run(p.make());
        h->frames(1);
        EXPECT_EQ(hostCalls(), std::vector<std::string>{"hideBannerAd"});
        const auto ops = webOps();
        ASSERT_EQ(ops.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a test for the prefix
        // and not for the text somewhere inside.
        EXPECT_EQ(ops[0].rfind("load file:///", 0), 0u) << ops[0];
        EXPECT_NE(ops[0].find(p.shipped), std::string::npos) << ops[0];
        EXPECT_EQ(log->made, 1);
        ASSERT_EQ(log->calls.size(), 2u);
        // Scaling has to be asked for before the load, so the order of the two calls is checked as
        // well as their presence.
        EXPECT_EQ(log->calls[0], "fit");
        EXPECT_EQ(log->calls[1], ops[0]);
        const engine::Size vs = h->director().getVisibleSize();
        // The page starts at the bottom left corner and leaves the top 120 units to the header: a
        // visible height of 768 gives a page 648 high.
        EXPECT_EQ(log->frame, (engine::Rect{0.f, 0.f, vs.width, vs.height - 120.f}));
    }
}

TEST_F(WebPagesTest, AConfiguredHttpsAddressReplacesTheShippedPage) {
    // Both addresses are set before any scene is made, since the scene picks its page from the
    // configuration as it opens.
    AppConfig::current().storePage = "https://toko.example.org/anak";
    AppConfig::current().moreAppsPage = "https://toko.example.org/lainnya";
    for (const auto& [page, url] : {std::pair{kPages[0], "https://toko.example.org/anak"},
                                    std::pair{kPages[1], "https://toko.example.org/lainnya"}}) {
        // No recording browser is needed here: the harness's own "web" events already carry the
        // address.
        restart();
        h->run(page.make());
        EXPECT_EQ(webOps(), std::vector<std::string>{std::string("load ") + url}) << page.name;
    }
}

TEST_F(WebPagesTest, ReloadReloadsTheSamePageAndTheSceneStays) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.name);
        withBrowser();
        h->run(p.make());
        h->frames(1);
        // Drops the events of the first load, so the reload must be the only "web" event left
        // below. The log's calls are not cleared, which is why only the last of them is compared.
        h->clearEvents();
        ASSERT_TRUE(h->tapName("b_reload"));
        h->frames(2);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        ASSERT_EQ(h->events("web").size(), 1u);
        EXPECT_EQ(h->events("web")[0].str("op"), "reload");
        EXPECT_NE(h->events("web")[0].str("url").find(p.shipped), std::string::npos);
        EXPECT_EQ(log->calls.back(), "reload");
        EXPECT_TRUE(scenes().empty());
        // Still 1: the reload went to the view already there, and the scene kept it.
        EXPECT_EQ(log->alive, 1);
    }
}

TEST_F(WebPagesTest, LeavingByButtonOrKeyShowsTheBannerAndEndsTheBrowserAtOnce) {
    struct Way {
        const char* how;
        bool sound;
    };
    for (const Page& p : kPages) {
        // Only the on-screen button plays the tap sound; both keys leave silently.
        for (const Way w : {Way{"b_back", true}, Way{"back", false}, Way{"backspace", false}}) {
            SCOPED_TRACE(std::string(p.name) + " " + w.how);
            withBrowser();
            h->run(p.make());
            h->frames(1);
            h->clearEvents();
            // All three names begin with 'b', so the second character decides: "b_back" is a node
            // to tap, while "back" and "backspace" are keys.
            if (*w.how == 'b' && w.how[1] == '_')
                ASSERT_TRUE(h->tapName(w.how));
            else
                h->key(w.how);
            h->frames(1);
            // The banner first, then the main menu's own screen name.
            EXPECT_EQ(hostCalls(), (std::vector<std::string>{"showBannerAd", "trackLayar"}));
            EXPECT_EQ(plays("sound/touch.mp3"), w.sound ? 1 : 0);
            EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/none/0.0"});
            // One frame after the leave the view must be destroyed, not merely hidden.
            EXPECT_EQ(log->alive, 0) << "the browser outlived its scene";
        }
    }
}

TEST_F(WebPagesTest, HeaderButtonsStayRoundAndInsideTheBandOnEveryScreen) {
    for (const engine::Size frame : {engine::Size{1280.f, 768.f}, engine::Size{2340.f, 1080.f},
                                     engine::Size{2048.f, 1536.f}}) {
        // MoreGames is the last row of kPages, and its harness outlives the loops for the check at
        // the end. Reordering the table would make that check look at the wrong page.
        for (const Page& p : kPages) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(static_cast<int>(frame.width)));
            test::HarnessConfig config;
            config.frameSize = frame;
            h.reset();
            h = std::make_unique<test::Harness>(config);
            // Keeps the whole 1280 by 768 design visible and lets the other side grow. 2340 by
            // 1080 has a ratio of 2.17, above 1.67, so the height is fixed and the width grows to
            // 1664; 2048 by 1536 has 1.33, so the width is fixed and the height grows to 960.
            const auto policy = frame.width / frame.height > 1280.f / 768.f ? engine::ResolutionPolicy::FixedHeight
                                                                           : engine::ResolutionPolicy::FixedWidth;
            h->director().setDesignResolutionSize(1280.f, 768.f, policy);
            const engine::Size vs = h->director().getVisibleSize();
            h->run(p.make());
            for (const char* name : {"b_back", "b_reload"}) {
                SCOPED_TRACE(name);
                auto* button = h->findName(name);
                ASSERT_NE(button, nullptr);
                const engine::Rect box = button->getWorldBoundingBox();
                EXPECT_NEAR(box.size.width, box.size.height, 0.5f) << "a round button stays round";
                // The page ends 120 units below the top, so a limit of 108 leaves at least 12
                // units between a button and the page.
                EXPECT_GE(box.origin.y, vs.height - 108.f) << "nothing hangs into the page";
                EXPECT_LE(box.maxY(), vs.height);
                EXPECT_GE(box.origin.x, 0.f);
                EXPECT_LE(box.maxX(), vs.width);
            }
            // The buttons must also hug the edges of the visible area: on a wide screen, positions
            // fixed for a width of 1280 would leave the reload button far from the right side.
            EXPECT_LT(h->findName("b_back")->getWorldBoundingBox().origin.x, 30.f);
            EXPECT_GT(h->findName("b_reload")->getWorldBoundingBox().maxX(), vs.width - 30.f);
        }
    }
    // The other-apps page keeps its buttons on the header, as it always had them.
    EXPECT_EQ(h->findName("b_reload")->getParent(), h->findImage("menu/header_moregames.png"));
}

TEST_F(WebPagesTest, APanelSaysThePageIsComingOrCannotBeOpenedNeverItsAddress) {
    // Looks the page up anew at each call, because withBrowser() below replaces the harness and
    // its scene.
    const auto panel = [this] { return root<WebPage>()->panelShown(); };
    // Gives an empty text unless both the label and the panel around it exist, so a missing panel
    // fails the comparison instead of crashing.
    const auto status = [this] {
        auto* l = dynamic_cast<engine::Label*>(h->findName("page_status"));
        return l && h->findName("page_panel") ? l->getString() : std::string();
    };
    // No browser at all: it cannot be opened, at once.
    h->run(Marketplace::createScene());
    h->frames(1);
    EXPECT_EQ(panel(), WebPage::Panel::Failed);
    EXPECT_EQ(status(), "Halaman tidak bisa dibuka");
    EXPECT_NE(h->findName("b_coba"), nullptr);
    // Looks through every label on screen: "toko" is part of the shipped page's file name, so it
    // would turn up if the address were drawn.
    for (auto* n : h->nodesOnScreen()) {
        if (auto* l = dynamic_cast<engine::Label*>(n)) {
            EXPECT_EQ(l->getString().find("toko"), std::string::npos);
        }
    }

    // A browser that is slow to show it: the loading panel, then the failure, and a retry.
    withBrowser();
    h->run(MoreGames::createScene());
    h->frames(1);
    EXPECT_EQ(panel(), WebPage::Panel::Loading);
    EXPECT_EQ(h->findName("b_coba"), nullptr);
    // Just past the limit, with shows still false, so the wait itself ends in the failure panel.
    h->advance(WebPage::kGiveUp + 0.1);
    EXPECT_EQ(panel(), WebPage::Panel::Failed);
    h->clearEvents();
    ASSERT_TRUE(h->tapName("b_coba"));
    // The retry reloads the view that is there; it neither makes a new one nor loads the address
    // again.
    EXPECT_EQ(log->calls.back(), "reload");
    EXPECT_EQ(plays("sound/touch.mp3"), 1);
    EXPECT_EQ(panel(), WebPage::Panel::Loading);
    // The page comes: the panel goes; the browser ends: the failure shows at once.
    log->shows = true;
    h->frames(1);
    EXPECT_EQ(panel(), WebPage::Panel::None);
    EXPECT_EQ(h->findName("page_panel"), nullptr);
    // Losing a page that was already shown fails within one frame, unlike the first load, which is
    // given kGiveUp seconds.
    log->shows = false;
    h->frames(1);
    EXPECT_EQ(panel(), WebPage::Panel::Failed);
    EXPECT_TRUE(scenes().empty());
}

}  // namespace
