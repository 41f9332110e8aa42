// Shared set-up of the song tests: a harness whose first resource folder is a
// scratch one holding the test's subtitle file, a small subtitle atlas, a
// title picture and the song (its length set on the virtual audio clock).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/layer.h"
#include "headless/virtual_audio.h"
#include "shell/MyAudioManager.h"
#include "shell/MyHelper.h"
#include "shell/_Helper.h"
#include "support/harness.h"

namespace songtest {

namespace fs = std::filesystem;

// The first 24 bytes of a PNG: all the headless renderer reads for a size.
inline std::string pngHeader(uint32_t w, uint32_t h) {
    // The length is given because the literal contains zero bytes; without it the string would end
    // at the first one. The 16 bytes are the signature, the chunk length 13 and the chunk type.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height go out as four bytes each, highest first: 300 becomes 00 00 01 2C.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
    // The last five of the 13 header bytes: 8 bits per channel, colour type 6 (RGBA), then three
    // zeros. No checksum or pixel data follows, so an ordinary PNG decoder would not take this
    // file.
    return s + std::string("\x08\x06\0\0\0", 5);
}

// One entry of a line's `waktu` array; lineXml writes both numbers under the field names.
struct Seg {
    double lama, panjang;
};
// One subtitle line as a test states it. The field names are also the plist keys, so renaming one
// here does not rename what the file holds.
struct LineSpec {
    std::string image1, image2;
    double delay;
    std::vector<Seg> waktu;
};

// Text goes in without escaping, so image names must be free of & and <. std::to_string writes six
// decimals: a delay of 0.5 becomes 0.500000. An empty `waktu` gives an empty array, not a missing
// key.
inline std::string lineXml(const LineSpec& l) {
    std::string segs;
    for (const Seg& s : l.waktu)
        segs += "<dict><key>lama</key><real>" + std::to_string(s.lama) + "</real><key>panjang</key><real>" +
                std::to_string(s.panjang) + "</real></dict>";
    return "<dict><key>image1</key><string>" + l.image1 + "</string><key>image2</key><string>" + l.image2 +
           "</string><key>delay</key><real>" + std::to_string(l.delay) + "</real><key>waktu</key><array>" + segs +
           "</array></dict>";
}
// The common frame of the property lists written here: subtitles, atlas and particles.
inline std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}
// The root is an array of exactly two arrays, `verse` first and `car` second. Both are written
// even when empty, so the position of the second never shifts.
inline std::string subtitleXml(const std::vector<LineSpec>& verse, const std::vector<LineSpec>& car) {
    std::string a, b;
    for (const auto& l : verse) a += lineXml(l);
    for (const auto& l : car) b += lineXml(l);
    return plist("<array><array>" + a + "</array><array>" + b + "</array></array>");
}

// The platform's late resource packs, as a test sets them: every name in the
// same state, and how often it was asked.
class FakePacks final : public engine::ResourcePacks {
public:
    // Answers every name with the current `state` and records the request, repeats included, in
    // the order asked.
    State request(const std::string& name) override {
        asked.push_back(name);
        return state;
    }
    // May be changed through packs_ in the middle of a test; the next request then gets the new
    // answer.
    State state = State::Ready;
    std::vector<std::string> asked;
};

// Atlas frames: "a1"/"a2" 300 x 50, "b1"/"b2" 200 x 50, "c1"/"c2" 120 x 40.
constexpr float kWidthA = 300.f, kWidthB = 200.f, kWidthC = 120.f;

// SetUp writes the files and then calls restart, which builds the harness on top of them. A test
// can change files with put or subtitles, and call restart again for a fresh engine over the same
// folder.
class SongTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/lm-song-XXXXXX";
        if (char* d = ::mkdtemp(tmpl)) dir = d;
        put("lagu/subtitle.png", pngHeader(512, 256));
        // Every frame starts at x 0, so y and the height alone place it. The rows end at 200 + 40
        // = 240, inside the 256 high picture; c1 and c2 share one rectangle.
        auto frame = [](const char* name, int y, int w, int hgt) {
            return "<key>" + std::string(name) + "</key><dict><key>x</key><integer>0</integer><key>y</key><integer>" +
                   std::to_string(y) + "</integer><key>w</key><integer>" + std::to_string(w) +
                   "</integer><key>h</key><integer>" + std::to_string(hgt) + "</integer></dict>";
        };
        put("lagu/subtitle.plist", plist("<dict><key>format</key><string>lm-atlas-1</string><key>texture</key>"
                                         "<string>subtitle.png</string><key>frames</key><dict>" +
                                         frame("a1", 0, 300, 50) + frame("a2", 50, 300, 50) + frame("b1", 100, 200, 50) +
                                         frame("b2", 150, 200, 50) + frame("c1", 200, 120, 40) +
                                         frame("c2", 200, 120, 40) + "</dict></dict>"));
        put("lagu/zarirur/zarirur_judul.png", pngHeader(600, 100));
        put("lagu/zarirur/bg3.png", pngHeader(1664, 960));
        put("popup/popUp2.png", pngHeader(900, 560));
        put("lagu/spark.png", pngHeader(16, 16));
        put("lagu/particle_horizontal.plist",
            plist("<dict><key>format</key><string>lm-particle-1</string><key>texture</key><string>lagu/spark.png"
                  "</string><key>maxParticles</key><integer>200</integer><key>life</key><real>0.8</real></dict>"));
        put("popup/ads_lagu_anak.png", pngHeader(300, 380));
        put("popup/b_menu.png", pngHeader(150, 150));
        put("popup/b_replay.png", pngHeader(150, 150));
        // A real short sound, so there is something to decode; the length the song appears to have
        // comes from songLength.
        put("sound/zarirur.mp3", readFixture("audio/tone_1300ms.mp3"));
        // No lines by default; a test that needs some writes its own over this file.
        subtitles({}, {});
        // Last, because restart loads the subtitle atlas written above.
        restart();
    }
    void TearDown() override {
        // The harness goes before the folder it reads from.
        h.reset();
        std::error_code ec;
        // The error_code form reports a failure without throwing out of the tear-down; with no
        // folder made, nothing is removed.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    void restart(engine::Size frame = {1280.f, 768.f}) {
        // Destroys the old harness before the shared state is reset and a new one is built, so two
        // never exist side by side.
        h.reset();
        MyAudioManager::resetForTesting();
        // Static values that would otherwise carry a tap from the last scene or test into the
        // next.
        _Helper::ISSEKALI = true;
        _Helper::KLIKBUTTON = 0;
        test::HarnessConfig cfg;
        cfg.frameSize = frame;
        cfg.resourcePaths = {dir};
        cfg.backends = [this](engine::EngineConfig& ec) {
            auto audio = std::make_unique<engine::VirtualAudioBackend>();
            // The raw pointer is taken before ownership moves to the engine config. It is only
            // good for the life of this harness, and each restart replaces it.
            audio_ = audio.get();
            ec.audio = std::move(audio);
            auto packs = std::make_unique<FakePacks>();
            packs_ = packs.get();
            ec.packs = std::move(packs);
        };
        h = std::make_unique<test::Harness>(cfg);
        const engine::Size vs = h->director().getVisibleSize();
        // Half of what the visible area has beyond 1280 x 768, which centres the layout: a visible
        // width of 1366 gives 43. It needs the director, so the harness has to exist by now.
        MyHelper::AddX = (vs.width - 1280.f) * 0.5f;
        MyHelper::AddY = (vs.height - 768.f) * 0.5f;
        h->engine().spriteFrames().addSpriteFramesWithFile("lagu/subtitle.plist");
        // The override belongs to the audio backend just created, so it is set again on every
        // restart.
        songLength(170.0);
    }
    // Sets how long the song lasts on the virtual clock, whatever the real length of the file.
    void songLength(double seconds) { audio_->setDurationOverride("sound/zarirur.mp3", seconds); }

    // Writes below the scratch folder, making the folders on the way; an existing file is
    // replaced.
    void put(const std::string& name, const std::string& data) const {
        const fs::path p = fs::path(dir) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    static std::string readFixture(const std::string& name) {
        // A fixture that cannot be opened gives an empty string, not an error.
        std::ifstream in(fs::path(LM_TEST_DATA) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void subtitles(const std::vector<LineSpec>& verse, const std::vector<LineSpec>& car) const {
        put("lagu/zarirur/subtitle.plist", subtitleXml(verse, car));
    }

    // Attaches `layer` to a fresh running scene; its schedule starts now.
    template <class L>
    L* attach(std::shared_ptr<L> layer) {
        auto scene = engine::Scene::create();
        scene->addChild(layer);
        h->run(scene);
        // The scene keeps the layer alive; the pointer returned is a plain view of it.
        return layer.get();
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("log")) out.push_back(e.str("text"));
        return out;
    }
    // Compares the whole path and counts from the last clearEvents, so clear first to count a
    // single step.
    int plays(const std::string& path) const {
        int n = 0;
        for (const auto& e : h->events("audio-play")) n += e.str("path") == path ? 1 : 0;
        return n;
    }
    // "Name/transition/duration" of every scene change so far.
    std::vector<std::string> sceneChanges() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("scene")) {
            char d[16];
            // One decimal turns the duration into stable text, so 0.5 reads "0.5" and whole
            // changes can be compared as strings.
            std::snprintf(d, sizeof d, "%.1f", e.num("duration"));
            out.push_back(e.str("name") + "/" + e.str("transition") + "/" + d);
        }
        return out;
    }
    template <class T>
    T* root() const {
        // Gives null when no scene runs, when it has no children, or when its first child is not a
        // T.
        auto* scene = h->scene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    std::string dir;
    std::unique_ptr<test::Harness> h;
    // Owned by the engine inside `h`, like packs_; never delete them here.
    engine::VirtualAudioBackend* audio_ = nullptr;
    FakePacks* packs_ = nullptr;
};

}  // namespace songtest
