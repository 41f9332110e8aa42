// The web-view widget and the navigation rule of embedded pages: traced
// loads, a browser only while on the running scene that follows the
// widget's rectangle, the address panel without one, and where a page may go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/web_origin.h"
#include "engine/web_view.h"
#include "support/harness.h"

using namespace engine;

namespace {

// What the fake browsers report. The test holds it together with the factory and the views, so it
// can still be read after a browser is gone. Browsers made by one factory share it: `calls` mixes
// theirs in order, and `frame` and `visible` keep whichever was set last.
struct Record {
    // Browsers now in being: up in FakeView's constructor, down in its destructor.
    int alive = 0;
    bool page = false;  // what the fake browser answers to showsPage
    std::vector<std::string> calls;
    Rect frame;
    bool visible = false;
};

class FakeView : public WebView {
public:
    explicit FakeView(std::shared_ptr<Record> r) : r_(std::move(r)) { ++r_->alive; }
    ~FakeView() override { --r_->alive; }
    void loadURL(const std::string& url) override { r_->calls.push_back("load " + url); }
    void reload() override { r_->calls.push_back("reload"); }
    void setScalesPageToFit(bool) override {}
    void setFrame(const Rect& rect) override { r_->frame = rect; }
    void setVisible(bool v) override { r_->visible = v; }
    bool showsPage() const override { return r_->page; }

private:
    std::shared_ptr<Record> r_;
};

class FakeFactory : public WebViewFactory {
public:
    explicit FakeFactory(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    std::unique_ptr<WebView> create() override { return std::make_unique<FakeView>(r_); }

private:
    std::shared_ptr<Record> r_;
};

// A running scene with one 400 x 300 widget at (100, 50), its browser made by the fake factory.
struct WebScene {
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::unique_ptr<test::Harness> h;
    // Both pointers are borrowed from the scene the harness runs.
    Scene* scene = nullptr;
    WebViewWidget* web = nullptr;

    WebScene() {
        test::HarnessConfig config;
        // Captured by value, so the hook holds the record itself and not this object.
        auto r = record;
        config.backends = [r](EngineConfig& e) { e.webViews = std::make_unique<FakeFactory>(r); };
        h = std::make_unique<test::Harness>(config);
        auto s = Scene::create();
        auto w = WebViewWidget::create();
        w->setContentSize({400.f, 300.f});
        w->setPosition(100.f, 50.f);
        w->setPanelFont("widgets/stub_font.ttf", 20.f);
        web = w.get();
        s->addChild(w);
        scene = s.get();
        h->run(s);
        // After one frame the browser has been given its rectangle and visibility, which the tests
        // read straight away.
        h->frames(1);
    }
};

TEST(WebViewWidget, LoadsAndReloadsAreTracedAndReachTheBrowserMadeOnEntering) {
    WebScene w;
    EXPECT_EQ(w.record->alive, 1);
    w.web->loadURL("https://example.org/a");
    w.web->reload();
    const auto web = w.h->events("web");
    ASSERT_EQ(web.size(), 2u);
    EXPECT_EQ(web[0].str("op"), "load");
    EXPECT_EQ(web[0].str("url"), "https://example.org/a");
    EXPECT_EQ(web[1].str("op"), "reload");
    // A reload takes no address; the trace repeats the one loaded last.
    EXPECT_EQ(web[1].str("url"), "https://example.org/a");
    EXPECT_EQ(w.record->calls, (std::vector<std::string>{"load https://example.org/a", "reload"}));
}

TEST(WebViewWidget, AReloadWithNothingLoadedDoesNothing) {
    WebScene w;
    w.web->reload();
    EXPECT_TRUE(w.h->events("web").empty());
    EXPECT_TRUE(w.record->calls.empty());
}

// The browser lies outside the scene graph, so the widget must hand it world values. With the
// scene at half scale, position (10, 20) becomes (5, 10) and 400 x 300 becomes 200 x 150.
TEST(WebViewWidget, TheBrowserFollowsTheRectangleAndVisibilityAndEndsWhenTheWidgetLeaves) {
    WebScene w;
    EXPECT_EQ(w.record->frame, (Rect{100.f, 50.f, 400.f, 300.f}));
    EXPECT_TRUE(w.record->visible);
    w.web->setPosition(10.f, 20.f);
    w.scene->setScale(0.5f);
    w.h->frames(1);
    EXPECT_EQ(w.record->frame, (Rect{5.f, 10.f, 200.f, 150.f}));
    // Hides the scene, not the widget: the browser has to heed the ancestors too.
    w.scene->setVisible(false);
    w.h->frames(1);
    EXPECT_FALSE(w.record->visible);
    // The browser ends at once, with no frame run in between. The scene was the widget's owner, so
    // w.web is not used after this.
    w.web->removeFromParent();
    EXPECT_EQ(w.record->alive, 0);
}

// Outside a scene the widget only remembers the address, and the count stays 1. Joining a running
// scene makes the second browser and passes the address on within addChild, before a frame is run.
TEST(WebViewWidget, ALoadBeforeEnteringReachesTheBrowserWhenItIsMade) {
    WebScene w;
    auto later = WebViewWidget::create();
    later->loadURL("https://example.org/b");
    EXPECT_EQ(w.record->alive, 1);
    w.scene->addChild(later);
    EXPECT_EQ(w.record->alive, 2);
    EXPECT_EQ(w.record->calls.back(), "load https://example.org/b");
}

TEST(WebViewWidget, TheAddressPanelStandsInOnlyWhileNoPageIsShown) {
    WebScene w;
    w.web->loadURL("https://example.org/c");
    w.h->frames(1);
    Node* text = w.h->findText("https://example.org/c");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), w.web);
    // The widget asks showsPage again as frames run, so the panel goes on the next one with no new
    // load.
    w.record->page = true;
    w.h->frames(1);
    EXPECT_EQ(w.h->findText("https://example.org/c"), nullptr);
}

// A missing file must leave no trace of a load, so the one event counted afterwards belongs to the
// file that exists.
TEST(WebViewWidget, AMissingShippedFileLoadsNothing) {
    WebScene w;
    EXPECT_FALSE(w.web->loadFile("web/none-such.html"));
    EXPECT_TRUE(w.h->events("web").empty());
    EXPECT_TRUE(w.web->loadFile("widgets/red40x20.png"));
    ASSERT_EQ(w.h->events("web").size(), 1u);
    const std::string url = w.h->events("web")[0].str("url");
    // rfind from position 0 tests for a prefix. The folders between it and the file's name depend
    // on where the resources lie, so only the two ends are checked.
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_NE(url.find("/widgets/red40x20.png"), std::string::npos) << url;
}

// For web pages scheme, host and port must all match: case in the host does not count and 443 is
// what https means without a port, but http or 8443 is another origin. What stands before an @ is
// a user name, so that case goes to evil.test. A shipped page may reach its own folder and below;
// /res/webby shows that the folder is compared as a whole name, and %2e%2e that dots are decoded
// first.
TEST(WebNavigation, PagesStayWithinTheOriginOfTheirAddressOrTheShippedFolder) {
    struct Case {
        const char* home;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"https://toko.example.org/anak", "https://toko.example.org/lain?x=1#a", true},
        {"https://toko.example.org/anak", "https://TOKO.example.org:443/", true},
        {"https://toko.example.org/anak", "http://toko.example.org/anak", false},
        {"https://toko.example.org/anak", "https://toko.example.org:8443/", false},
        {"https://toko.example.org/anak", "https://example.org/", false},
        {"https://toko.example.org/anak", "https://toko.example.org.evil.test/", false},
        {"https://toko.example.org/anak", "https://toko.example.org@evil.test/", false},
        {"https://toko.example.org/anak", "javascript:alert(1)", false},
        {"https://toko.example.org/anak", "intent://toko.example.org/#Intent;end", false},
        {"https://toko.example.org/anak", "data:text/html,hi", false},
        {"file:///res/web/toko.html", "file:///res/web/aplikasi.html", true},
        {"file:///res/web/toko.html", "file:///res/web/sub/page.html#top", true},
        {"file:///res/web/toko.html", "file:///res/web/../settings.plist", false},
        {"file:///res/web/toko.html", "file:///res/web/%2e%2e/settings.plist", false},
        {"file:///res/web/toko.html", "file:///res/webby/x.html", false},
        {"file:///res/web/toko.html", "file:///etc/passwd", false},
        {"file:///res/web/toko.html", "file://evil.test/res/web/x.html", false},
        {"file:///res/web/toko.html", "https://example.org/", false},
        {"https://toko.example.org/", "file:///res/web/toko.html", false},
        {"not an address", "https://toko.example.org/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayNavigate(c.home, c.target), c.allowed) << c.home << " -> " << c.target;
}

TEST(WebNavigation, FileAddressesEncodeWhatIsNotPlain) {
    EXPECT_EQ(fileUrl("/res/web/toko.html"), "file:///res/web/toko.html");
    // A bare # would start the fragment and cut the name short, so it becomes %23, and the space
    // becomes %20.
    EXPECT_EQ(fileUrl("/My Apps/web/#1.html"), "file:///My%20Apps/web/%231.html");
    // Both addresses are encoded alike, so a folder with a space still counts as one folder.
    EXPECT_TRUE(mayNavigate(fileUrl("/My Apps/web/a.html"), fileUrl("/My Apps/web/b.html")));
}

}  // namespace
