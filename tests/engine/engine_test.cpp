// The engine object: which engine is current, its trace clock and platform
// calls, orderly teardown, the backends it requires and reports by name, the
// headless backends, and the harness's throw-away settings folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "headless/headless_engine.h"
#include "support/harness.h"

using namespace engine;
using test::Harness;

namespace {

// Always answers false, so a false from openURL() shows that the opener's own answer reaches the
// caller.
class RefusingLinks : public LinkOpener {
public:
    bool open(const std::string&) override { return false; }
};

class RecordingHost : public HostBridge {
public:
    void callStaticVoid(const std::string& method, const std::string&, const std::vector<std::string>&) override {
        calls->push_back(method);
    }
    // Points to a list owned by the test, because the bridge itself is moved into the engine. It
    // must be set before the first call, and the list must outlive the engine.
    std::vector<std::string>* calls = nullptr;
};

// Notes whether the engine's services were still there when it left.
class ExitProbe : public Layer {
public:
    void onExit() override {
        *sawEngine = Engine::exists();
        // Uses a real service instead of trusting exists() alone, so a teardown that destroys
        // audio before the scene has a chance to show itself.
        if (*sawEngine) Engine::get().audio().stopAll();
        Layer::onExit();
    }
    // The flag lives in the test because the probe is gone by the time the result is read.
    bool* sawEngine = nullptr;
};

// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before the path is handed back.
std::string writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

// Builds the first 29 bytes of a PNG: the signature, then the length, type and fields of the
// header chunk. There is no checksum and no pixel data, so it suits only a reader that stops at
// the size.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal starts with zero bytes, where a plain C
    // string would end.
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores numbers with the highest byte first: 1664 is written as 00 00 06 80.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

}  // namespace

TEST(EngineObject, TheEngineMadeLastIsCurrentUntilItGoes) {
    EXPECT_FALSE(Engine::exists());
    {
        Harness outer;
        EXPECT_EQ(&Engine::get(), &outer.engine());
        {
            Harness inner;
            EXPECT_EQ(&Engine::get(), &inner.engine());
            EXPECT_EQ(Director::getInstance(), &inner.director());
        }
        // Destroying the inner engine must bring the outer one back, not leave none current.
        EXPECT_EQ(&Engine::get(), &outer.engine());
    }
    EXPECT_FALSE(Engine::exists());
}

TEST(EngineObject, TraceTimeIsEngineTime) {
    Harness h;
    h.advance(1.5);
    // The call names no engine. It goes to the trace of the current one and is stamped with that
    // engine's clock, which advance() has moved to 1.5.
    log("id: %d. val: %s", 4, "x");
    const auto logs = h.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].str("text"), "id: 4. val: x");
    EXPECT_NEAR(logs[0].t, 1.5, 1e-9);
}

TEST(EngineObject, PlatformCallsAreTracedAndPassedOn) {
    // Declared before the harness so that it outlives the engine whose bridge writes into it.
    std::vector<std::string> hostCalls;
    test::HarnessConfig c;
    c.backends = [&](EngineConfig& ec) {
        ec.links = std::make_unique<RefusingLinks>();
        auto host = std::make_unique<RecordingHost>();
        // Has to happen before the move, after which the local pointer is empty.
        host->calls = &hostCalls;
        ec.host = std::move(host);
    };
    Harness h(c);
    EXPECT_FALSE(h.engine().openURL("https://example.org/app"));
    h.engine().callHost("openYoutube", "()V", {});
    h.engine().callHost("setScreenName", "(Ljava/lang/String;)V", {"Main Menu"});
    // Asking to exit only leaves a trace event and sets a flag, so the engine can still be
    // questioned below.
    h.engine().requestExit();

    const auto links = h.events("link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].str("url"), "https://example.org/app");
    const auto host = h.events("host");
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[1].str("method"), "setScreenName");
    EXPECT_EQ(host[1].str("signature"), "(Ljava/lang/String;)V");
    EXPECT_EQ(std::get<std::vector<std::string>>(*host[1].field("args")), std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"openYoutube", "setScreenName"}));
    EXPECT_EQ(h.events("exit").size(), 1u);
    EXPECT_TRUE(h.engine().exitRequested());
}

TEST(EngineObject, TeardownEndsTheRunningSceneWhileServicesLive) {
    bool sawEngine = false;
    // A weak pointer watches the scene without keeping it alive. The strong locals are declared
    // after the harness and so are released before it, which leaves teardown to end the scene.
    std::weak_ptr<Node> scene;
    {
        Harness h;
        auto s = Scene::create();
        auto probe = makeNode<ExitProbe>();
        ASSERT_TRUE(probe);
        probe->sawEngine = &sawEngine;
        s->addChild(probe);
        scene = s;
        h.run(s);
        h.advance(0.1);
    }
    EXPECT_TRUE(sawEngine);
    EXPECT_TRUE(scene.expired());
}

TEST(EngineObject, ADefinitionWithoutABackendOrServiceIsRefused) {
    const std::vector<std::pair<std::string, std::function<void(EngineConfig&)>>> slots = {
        {"renderer", [](EngineConfig& c) { c.renderer.reset(); }},
        {"text", [](EngineConfig& c) { c.text.reset(); }},
        {"audio", [](EngineConfig& c) { c.audio.reset(); }},
        {"link opener", [](EngineConfig& c) { c.links.reset(); }},
        {"exit", [](EngineConfig& c) { c.exit.reset(); }},
        {"host bridge", [](EngineConfig& c) { c.host.reset(); }},
        {"web views", [](EngineConfig& c) { c.webViews.reset(); }},
    };
    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    // The log writer has no captures, so it reaches the test's local list through this static
    // pointer.
    sink = &lines;
    setLogWriter([](const char* line) { sink->push_back(line); });
    for (const auto& [slot, empty] : slots) {
        SCOPED_TRACE(slot);
        EngineConfig c;
        // Starts from a complete set and empties one slot, so the refusal can only be about that
        // slot.
        fillHeadless(c);
        empty(c);
        // Cleared each round, because exactly one log line is expected per refused engine.
        lines.clear();
        try {
            // Must throw from the constructor; the next line runs only if it did not.
            Engine refused(std::move(c));
            ADD_FAILURE() << "an engine started without its " << slot;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("no " + slot + " backend"), std::string::npos) << e.what();
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no " + slot + " backend"), std::string::npos) << lines[0];
        // A refused engine must not stay registered as the current one.
        EXPECT_FALSE(Engine::exists());
    }
    // Swapped before the list goes out of scope, since later log lines would otherwise be written
    // through a dangling pointer.
    setLogWriter([](const char* line) { std::fprintf(stderr, "%s\n", line); });
    EngineConfig full;
    fillHeadless(full);
    // The counter-check: the same set with nothing emptied does start.
    Engine started(std::move(full));
    EXPECT_TRUE(Engine::exists());
}

TEST(EngineObject, BackendsAreReportedByNameInTheTraceAndTheLog) {
    Harness h;
    // Reporting happens only on request, which is why exactly one event and one log line are
    // expected.
    h.engine().reportBackends();
    const auto reports = h.events("backends");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].str("renderer"), "headless");
    EXPECT_EQ(reports[0].str("text"), "headless");
    EXPECT_EQ(reports[0].str("audio"), "virtual");
    const auto logs = h.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].str("text"), "engine: renderer headless, text headless, audio virtual");
}

TEST(HeadlessBackends, PictureSizeComesFromThePngHeader) {
    Harness h;
    // The settings folder doubles as scratch space, since the harness removes it at the end.
    const std::filesystem::path dir = h.settingsDir();
    auto& r = h.engine().renderer();
    EXPECT_FALSE(r.drawsPixels());
    const auto tex = r.loadTexture(writeFile(dir / "wide.png", pngHeader(1664, 768)));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 1664);
    EXPECT_EQ(tex->height(), 768);
    // 20 bytes hold the signature, the chunk's length and type, and the width, but not the height.
    // The text file on the next line is 30 bytes, long enough to be refused for its content and
    // not its length.
    EXPECT_FALSE(r.loadTexture(writeFile(dir / "short.png", pngHeader(10, 10).substr(0, 20))));
    EXPECT_FALSE(r.loadTexture(writeFile(dir / "text.png", "not a picture at all, honestly")));
    EXPECT_FALSE(r.loadTexture((dir / "absent.png").string()));
}

TEST(HeadlessBackends, TextSizeIsEstimatedFromTheLongestLine) {
    Harness h;
    const std::filesystem::path dir = h.settingsDir();
    TextStyle style;
    // The file holds no real font. It only has to exist, as the missing path at the end of the
    // test shows.
    style.fontPath = writeFile(dir / "font.ttf", "placeholder");
    style.fontSize = 20.f;
    struct Case {
        std::string text;
        int w, h;
    };
    const std::vector<Case> cases = {
        {"ba", 22, 25},
        {"ab\nabcd", 44, 50},
        {"\xd8\xa8\xd9\x8e", 11, 25},  // a letter with its fathah: one character wide
    };
    for (const auto& c : cases) {
        const auto tex = h.engine().text().render(c.text, style);
        ASSERT_TRUE(tex) << c.text;
        EXPECT_EQ(tex->width(), c.w) << c.text;
        EXPECT_EQ(tex->height(), c.h) << c.text;
    }
    // A fixed box replaces the estimate, which for this text would be 22 by 25.
    style.dimensions = {300, 80};
    const auto boxed = h.engine().text().render("ba", style);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->size(), (Size{300, 80}));
    style.fontPath = (dir / "missing.ttf").string();
    EXPECT_FALSE(h.engine().text().render("ba", style));
}

TEST(HarnessSettings, FolderIsFreshAndGoneAtTheEndUnlessGiven) {
    std::string dir;
    {
        Harness h;
        // Copied out because it is checked after the harness is gone.
        dir = h.settingsDir();
        h.engine().settings().setIntegerForKey("bermain1", 3);
        h.frames(1);
        EXPECT_TRUE(std::filesystem::exists(h.settingsFile()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir));

    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto kept = std::filesystem::temp_directory_path() / ("lm-kept-" + std::to_string(::getpid()));
    {
        test::HarnessConfig c;
        c.settingsDir = kept.string();
        Harness h(c);
        // No frame follows, so the value can reach the next harness only if teardown writes it
        // out.
        h.engine().settings().setIntegerForKey("bermain1", 3);
    }
    {
        test::HarnessConfig c;
        c.settingsDir = kept.string();
        Harness h(c);
        EXPECT_EQ(h.engine().settings().getIntegerForKey("bermain1", 0), 3);
    }
    // A folder given by the caller outlives its harness, so the test has to remove it itself.
    std::filesystem::remove_all(kept);
}
