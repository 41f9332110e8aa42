// Paths read from data files stay inside the resource tree: an absolute path
// or a ".." part is refused with one warning naming the file, even when the
// picture it names exists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/sprite_frame_cache.h"
#include "engine/timeline.h"
#include "scratch.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// Here the node itself names the picture; timelineWithImageKey puts the same path in an animation
// key instead, so both places a timeline can name a picture are covered.
std::string timelineWithImage(const std::string& image) {
    return writePlist(ValueMap{{"format", "lm-timeline-1"},
                               {"nodes", ValueArray{ValueMap{{"name", "pic"}, {"image", image}}}}});
}

// The node carries no image of its own, so a refusal can only come from the key. The duration of
// 10 gives the caller something non-zero to see when the timeline is accepted.
std::string timelineWithImageKey(const std::string& image) {
    ValueMap track{{"node", "pic"}, {"property", "image"}, {"keys", ValueArray{ValueMap{{"frame", 0}, {"value", image}}}}};
    return writePlist(ValueMap{{"format", "lm-timeline-1"}, {"duration", 10},
                               {"nodes", ValueArray{ValueMap{{"name", "pic"}}}}, {"tracks", ValueArray{track}}});
}

std::string atlasWithTexture(const std::string& texture) {
    ValueMap frame{{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}};
    return writePlist(ValueMap{{"format", "lm-atlas-1"}, {"texture", texture}, {"frames", ValueMap{{"f", frame}}}});
}

std::string particlesWithTexture(const std::string& texture) {
    return writePlist(ValueMap{{"format", "lm-particle-1"}, {"texture", texture}});
}

}  // namespace

TEST(ResourcePaths, DataFilesCannotNamePicturesOutsideTheResourceTree) {
    lmtest::ScratchDir dir;
    // The picture sits one level above the resource root "res" and really exists, so a load that
    // fails does so because the path is refused, not because the file is absent.
    const std::string outside = dir.file("outside.png");
    {
        // This engine only serves to find a real picture to copy. The block ends its life before
        // the loop below starts a Harness for each case.
        Harness probe;
        const auto dot = FileUtils::readFile(probe.engine().files().fullPathForFilename("widgets/dot8.png"));
        ASSERT_TRUE(dot);
        dir.put("outside.png", *dot);
        dir.put("res/inside/pic.png", *dot);
    }
    using Load = std::function<bool(const std::string& path)>;  // true when something was built
    // The result is used without a null check: a refused picture must still give a root node, only
    // one with no children.
    const Load node = [](const std::string& p) { return Timeline::createNode(p)->getChildrenCount() > 0; };
    // A refused key must leave a duration of 0 although the file says 10, so the timeline is
    // dropped rather than kept without that key.
    const Load track = [](const std::string& p) { return Timeline::createTimeline(p)->getDuration() > 0; };
    const Load atlas = [](const std::string& p) { return Engine::get().spriteFrames().addSpriteFramesWithFile(p); };
    const Load particles = [](const std::string& p) {
        auto ps = ParticleSystem::create(p);
        return ps->getTexture() != nullptr;
    };
    // Atlas textures are looked up from the atlas's own folder: "pic.png" in inside/atlas.plist is
    // res/inside/pic.png, and two ".." parts are needed there to leave the tree. Timeline images
    // start at the resource root, so one is enough. The key_up row names just the tail of its
    // path, which the substring check still finds.
    struct Case {
        const char* file;  // under the resource root
        std::string text;
        const Load* load;
        std::string named;  // the refused path, named in the warning
        bool refused;
    } cases[] = {
        {"tl/absolute.csb", timelineWithImage(outside), &node, outside, true},
        {"tl/up.csb", timelineWithImage("../outside.png"), &node, "../outside.png", true},
        {"tl/down_and_up.csb", timelineWithImage("inside/../../outside.png"), &node, "inside/../../outside.png", true},
        {"tl/key_absolute.csb", timelineWithImageKey(outside), &track, outside, true},
        {"tl/key_up.csb", timelineWithImageKey("inside/../../outside.png"), &track, "../outside.png", true},
        {"inside/atlas_up.plist", atlasWithTexture("../../outside.png"), &atlas, "../../outside.png", true},
        {"inside/atlas_absolute.plist", atlasWithTexture(outside), &atlas, outside, true},
        {"fx/absolute.plist", particlesWithTexture(outside), &particles, outside, true},
        {"fx/up.plist", particlesWithTexture("../../outside.png"), &particles, "../../outside.png", true},
        // Inside the tree all is as before, dots in names included.
        {"tl/inside.csb", timelineWithImage("inside/pic.png"), &node, "", false},
        {"inside/atlas.plist", atlasWithTexture("pic.png"), &atlas, "", false},
        {"fx/inside.plist", particlesWithTexture("inside/./pic.png"), &particles, "", false},
        {"tl/dots.csb", timelineWithImage("inside/..pic.png"), &node, "", false},
    };
    // "..pic.png" is one ordinary file name that begins with two dots; only a part that is exactly
    // ".." climbs.
    dir.put("res/inside/..pic.png", FileUtils::readFile(dir.file("outside.png")).value_or(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::HarnessConfig config;
        config.resourcePaths = {dir.file("res")};
        // A new Harness for each case starts with no warnings, which lets the count of exactly one
        // below belong to this case alone.
        Harness h(config);
        dir.put(std::string("res/") + c.file, c.text);
        const bool built = (*c.load)(c.file);
        const auto w = lmtest::warnings(h);
        if (!c.refused) {
            EXPECT_TRUE(built);
            // w[0] is evaluated only when the expectation fails, that is when w has an element.
            EXPECT_TRUE(w.empty()) << w[0];
            continue;
        }
        EXPECT_FALSE(built);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_TRUE(lmtest::contains(w[0], c.file)) << w[0];
        EXPECT_TRUE(lmtest::contains(w[0], c.named)) << w[0];
        EXPECT_TRUE(lmtest::contains(w[0], "outside the resource tree")) << w[0];
    }
}

// The check works on the text, part by part, and not on where the path ends up: "a/../b" would
// stay inside yet is refused, while "..." and "a..b/c" pass because no whole part equals "..".
TEST(ResourcePaths, TheCheckItself) {
    for (const char* ok : {"a.png", "menu/bg.png", "a/./b.png", "a..b/c", "...", "a/.hidden"})
        EXPECT_TRUE(FileUtils::staysInsideResources(ok)) << ok;
    for (const char* bad : {"", "/etc/passwd", "..", "../a", "a/..", "a/../b", "a/b/../../..", "//x"})
        EXPECT_FALSE(FileUtils::staysInsideResources(bad)) << bad;
    // The explicit length keeps all seven characters. Built from the literal alone, the string
    // would end at the null character and be just "a", which is accepted.
    EXPECT_FALSE(FileUtils::staysInsideResources(std::string("a\0/../b", 7)));
}
