#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/picture_header.h"
#include "engine/renderer.h"
#include "engine/scratch.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

using engine::FileUtils;
using engine::Rect;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::TexturePtr;
using lmtest::LogCapture;
using lmtest::ScratchDir;

namespace {

// A PNG's first bytes (signature and the IHDR chunk's start) claiming w x h,
// followed by `rest`.
std::string pngHeader(uint32_t w, uint32_t h, const std::string& rest = "") {
    // The length 16 must be given because the literal holds NUL bytes; built from the bare
    // pointer, the string would stop after the first 8 bytes.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Each size goes out highest byte first, so 512 becomes 00 00 02 00. With both sizes the
    // header is 24 bytes long before `rest`.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    return b + rest;
}

// Reads a "picture" file of the form "W H", or a PNG header whose rest is not
// "corrupt", and counts decodes; anything else does not decode.
class FakeRenderer : public engine::Renderer {
public:
    const char* name() const override { return "fake"; }
    TexturePtr loadTexture(const std::string& fullPath) override {
        // Counted before the file is read, so failed attempts count too. Tests rely on this to
        // show that a broken picture is not tried twice.
        ++decodes[fullPath];
        const auto text = FileUtils::readFile(fullPath);
        int w = 0, h = 0;
        if (!text) return nullptr;
        const auto png = engine::readPngSize(reinterpret_cast<const unsigned char*>(text->data()), text->size());
        // A corrupt picture still has a readable header, so an atlas can be registered against its
        // size and fail only later, when the pixels are wanted.
        if (png && text->find("corrupt") == std::string::npos)
            return std::make_shared<engine::Texture>(png->width, png->height, fullPath);
        if (png || std::sscanf(text->c_str(), "%d %d", &w, &h) != 2) return nullptr;
        return std::make_shared<engine::Texture>(w, h, fullPath);
    }
    TexturePtr createRenderTarget(int w, int h) override {
        return std::make_shared<engine::Texture>(w, h, "");
    }
    engine::Size frameSize() const override { return {1280, 768}; }
    // Drawing calls do nothing, since these tests look only at which textures exist and how often
    // they were decoded.
    void beginFrame(engine::Color4B) override {}
    void setRenderTarget(const TexturePtr&) override {}
    void drawTexture(const engine::Texture&, const Rect&, engine::Size, const engine::AffineTransform&,
                     engine::Color4B, engine::BlendMode) override {}
    void fillRect(const Rect&, const engine::AffineTransform&, engine::Color4B) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return false; }

    // Keyed by full path, so tests look entries up with what `dir_.put` or `dir_.file` returns.
    // Indexing a path that was not decoded yields 0.
    std::map<std::string, int> decodes;
};

// `frames` is pasted in as raw XML, normally several `frameXml` results joined together. `texture`
// is written as given, and the tests name it relative to the plist's own folder.
std::string atlas(const std::string& texture, const std::string& frames,
                  const std::string& format = "lm-atlas-1") {
    return "<plist version=\"1.0\"><dict><key>format</key><string>" + format +
           "</string><key>texture</key><string>" + texture + "</string><key>frames</key><dict>" + frames +
           "</dict></dict></plist>";
}

// The values are 64-bit so that cases can write coordinates far beyond an int, up to INT64_MAX, as
// well as negative ones.
std::string frameXml(const std::string& name, int64_t x, int64_t y, int64_t w, int64_t h) {
    auto i = [](const char* k, int64_t v) {
        return "<key>" + std::string(k) + "</key><integer>" + std::to_string(v) + "</integer>";
    };
    return "<key>" + name + "</key><dict>" + i("x", x) + i("y", y) + i("w", w) + i("h", h) + "</dict>";
}

class Atlas : public testing::Test {
protected:
    // The caches are handed references to members, so the declaration order below matters: files
    // and renderer come first, then textures, then frames. Destruction runs the other way, and the
    // frame cache goes before the texture cache it was given.
    Atlas() : textures_(renderer_, files_), frames_(textures_, files_) {
        files_.setSearchPaths({dir_.path()});
    }
    ScratchDir dir_;
    FileUtils files_;
    FakeRenderer renderer_;
    TextureCache textures_;
    SpriteFrameCache frames_;
};

}  // namespace

TEST_F(Atlas, FramesComeFromTheSheetBesideTheAtlas) {
    dir_.put("lagu/subtitle.png", "512 256");
    // The plist says "subtitle.png" without a folder, yet the picture lies in "lagu". The second
    // frame ends at 40 + 216 = 256, exactly the sheet's height, so a frame touching the edge must
    // be accepted.
    dir_.put("lagu/subtitle.plist", atlas("subtitle.png", frameXml("line1.png", 0, 0, 512, 40) +
                                                              frameXml("line2.png", 10, 40, 300, 216)));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("lagu/subtitle.plist"));
    const auto line2 = frames_.getSpriteFrameByName("line2.png");
    ASSERT_TRUE(line2);
    EXPECT_EQ(line2->rect, Rect(10, 40, 300, 216));
    EXPECT_EQ(line2->name, "line2.png");
    ASSERT_TRUE(line2->texture);
    EXPECT_EQ(line2->texture->width(), 512);
    // Pointer equality, not equal contents: both frames share one texture, and the cache knows it
    // under the path relative to the search folder.
    EXPECT_EQ(line2->texture, frames_.getSpriteFrameByName("line1.png")->texture);
    EXPECT_EQ(line2->texture, textures_.getTextureForKey("lagu/subtitle.png"));
}

TEST_F(Atlas, EachPictureIsDecodedOnce) {
    dir_.put("menu/bg.png", "64 64");
    // Two atlases name the same sheet, and the direct loads further down ask for it twice more.
    // Four requests must end in one decode and one cache entry.
    dir_.put("menu/a.plist", atlas("bg.png", frameXml("a", 0, 0, 8, 8)));
    dir_.put("menu/b.plist", atlas("bg.png", frameXml("b", 8, 8, 8, 8)));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu/a.plist"));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("menu/b.plist"));
    const auto direct = textures_.addImage("menu/bg.png");
    EXPECT_EQ(direct, textures_.addImage(dir_.file("menu/bg.png")));  // another path to the same file
    EXPECT_EQ(renderer_.decodes[dir_.file("menu/bg.png")], 1);
    EXPECT_EQ(textures_.count(), 1u);
    EXPECT_EQ(frames_.getSpriteFrameByName("a")->texture, direct);

    LogCapture log;
    dir_.put("menu/broken.png", "not a picture");
    // A failure is remembered as well: the second request returns null without another decode or
    // another warning.
    EXPECT_FALSE(textures_.addImage("menu/broken.png"));
    EXPECT_FALSE(textures_.addImage("menu/broken.png"));
    EXPECT_EQ(renderer_.decodes[dir_.file("menu/broken.png")], 1);
    EXPECT_EQ(log.warnings().size(), 1u);
}

// Registered at launch, an atlas costs its plist and its picture's header:
// the picture is decoded once, when the first of its frames is asked for.
TEST_F(Atlas, APngSheetIsDecodedWhenItsFirstFrameIsAskedFor) {
    const std::string sheet = dir_.put("lagu/subtitle.png", pngHeader(512, 256));
    dir_.put("lagu/subtitle.plist", atlas("subtitle.png", frameXml("line1.png", 0, 0, 512, 40) +
                                                              frameXml("line2.png", 10, 40, 300, 216)));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("lagu/subtitle.plist"));
    // Registration needed only the size, which the PNG header supplies, so nothing has been
    // decoded or cached yet.
    EXPECT_EQ(renderer_.decodes[sheet], 0);
    EXPECT_EQ(textures_.count(), 0u);

    // This lookup triggers the decode. The lookup of the other frame below must reuse the result,
    // which keeps the count at 1.
    const auto line2 = frames_.getSpriteFrameByName("line2.png");
    ASSERT_TRUE(line2 && line2->texture);
    EXPECT_EQ(line2->texture->width(), 512);
    EXPECT_EQ(line2->rect, Rect(10, 40, 300, 216));
    EXPECT_EQ(frames_.getSpriteFrameByName("line1.png")->texture, line2->texture);
    EXPECT_EQ(textures_.getTextureForKey("lagu/subtitle.png"), line2->texture);
    EXPECT_EQ(renderer_.decodes[sheet], 1);

    // The frames are checked against the size the header claims.
    LogCapture log;
    dir_.put("lagu/small.png", pngHeader(100, 100));
    // "fits" covers the whole 100 x 100 sheet and is valid, but "wide" ends at 1 + 100 = 101. One
    // bad frame refuses the whole atlas, so "fits" must not be registered either.
    dir_.put("lagu/small.plist", atlas("small.png", frameXml("fits", 0, 0, 100, 100) + frameXml("wide", 1, 0, 100, 1)));
    EXPECT_FALSE(frames_.addSpriteFramesWithFile("lagu/small.plist"));
    EXPECT_FALSE(frames_.hasFrame("fits"));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("100 x 100 sheet"), std::string::npos) << log.warnings()[0];
}

TEST_F(Atlas, FramesOfASheetThatWillNotDecodeAreNullAndItIsTriedOnce) {
    const std::string sheet = dir_.put("lagu/broken.png", pngHeader(64, 64, "corrupt"));
    dir_.put("lagu/broken.plist", atlas("broken.png", frameXml("a", 0, 0, 8, 8) + frameXml("b", 8, 0, 8, 8)));
    // Registration succeeds because the header is intact; the damage shows only when the first
    // frame is asked for.
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("lagu/broken.plist"));
    LogCapture log;
    EXPECT_FALSE(frames_.getSpriteFrameByName("a"));
    EXPECT_FALSE(frames_.getSpriteFrameByName("b"));
    EXPECT_FALSE(frames_.getSpriteFrameByName("a"));
    // Three lookups over two frames share one failed decode and one warning, because the failure
    // belongs to the sheet and not to a single frame.
    EXPECT_EQ(renderer_.decodes[sheet], 1);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("broken.png"), std::string::npos) << log.warnings()[0];
}

TEST_F(Atlas, AnUnknownFrameIsNullWithOneWarning) {
    LogCapture log;
    EXPECT_FALSE(frames_.getSpriteFrameByName("nope.png"));
    EXPECT_FALSE(frames_.getSpriteFrameByName("nope.png"));
    // The second lookup of the same missing name stays silent, so code that asks on every frame
    // does not flood the log.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("nope.png"), std::string::npos);
}

// One malformed atlas and a fragment of the warning it must cause. Most cases put a valid frame
// called "good" before the bad part, which shows that nothing is kept from an atlas that fails
// halfway.
struct BadAtlasCase {
    const char* name;
    std::string contents;  // of "sheets/bad.plist"; "" = no such file
    std::string problem;   // part of the warning
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const BadAtlasCase& c, std::ostream* os) {
    *os << c.name;
}

// Carries only the parameter; the test body builds its own folder, caches and renderer instead of
// using the `Atlas` fixture.
class BadAtlas : public testing::TestWithParam<BadAtlasCase> {};

TEST_P(BadAtlas, IsRefusedWithAWarningNamingTheFileAndAddsNothing) {
    ScratchDir dir;
    // The sheet is 100 x 100 in every case, and the out-of-range frames are chosen against that
    // size.
    dir.put("sheets/sheet.png", "100 100");
    if (!GetParam().contents.empty()) dir.put("sheets/bad.plist", GetParam().contents);
    FileUtils files;
    files.setSearchPaths({dir.path()});
    FakeRenderer renderer;
    TextureCache textures(renderer, files);
    SpriteFrameCache frames(textures, files);
    LogCapture log;
    EXPECT_FALSE(frames.addSpriteFramesWithFile("sheets/bad.plist"));
    EXPECT_FALSE(frames.hasFrame("good"));
    const auto w = log.warnings();
    // Only the last warning is examined, so earlier ones from lower layers are allowed. It must
    // name the atlas and the specific problem.
    ASSERT_FALSE(w.empty());
    const std::string& last = w.back();
    EXPECT_NE(last.find("sheets/bad.plist"), std::string::npos) << last;
    EXPECT_NE(last.find(GetParam().problem), std::string::npos) << last;
}

// Bounds cases are measured against the 100 x 100 sheet: "wide" ends at 50 + 60 = 110. For "tall",
// 10 + (INT64_MAX - 5) passes the largest integer by 5, and a wrapped sum would be negative and
// look smaller than 100, so the check cannot simply add and compare. The lambda at the end turns
// each case's name into the test's name, which therefore may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAtlas,
    testing::Values(
        BadAtlasCase{"missing_file", "", "not found"},
        BadAtlasCase{"not_a_plist", "frames: good", "XML error"},
        BadAtlasCase{"wrong_format", atlas("sheet.png", frameXml("good", 0, 0, 1, 1), "someone-elses-atlas-2"), "format"},
        BadAtlasCase{"root_not_dict", "<plist><array/></plist>", "not a dict"},
        BadAtlasCase{"missing_texture", atlas("none.png", frameXml("good", 0, 0, 1, 1)), "none.png"},
        BadAtlasCase{"frame_outside_sheet",
                     atlas("sheet.png", frameXml("good", 0, 0, 10, 10) + frameXml("wide", 50, 0, 60, 10)),
                     "\"wide\""},
        BadAtlasCase{"negative_origin",
                     atlas("sheet.png", frameXml("good", 0, 0, 1, 1) + frameXml("neg", -1, 0, 5, 5)),
                     "\"neg\""},
        // In a 64-bit sum these wrap around and would land inside the sheet.
        BadAtlasCase{"x_at_the_largest_integer",
                     atlas("sheet.png", frameXml("good", 0, 0, 1, 1) + frameXml("far", INT64_MAX, 0, 1, 1)),
                     "\"far\""},
        BadAtlasCase{"height_wrapping_past_the_end",
                     atlas("sheet.png", frameXml("good", 0, 0, 1, 1) + frameXml("tall", 0, 10, 1, INT64_MAX - 5)),
                     "\"tall\""},
        BadAtlasCase{"negative_size",
                     atlas("sheet.png", frameXml("good", 0, 0, 1, 1) + frameXml("inside_out", 5, 5, -5, 5)),
                     "\"inside_out\""},
        BadAtlasCase{
            "frame_without_size",
            atlas("sheet.png",
                  frameXml("good", 0, 0, 1, 1) +
                      "<key>half</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                      "</dict>"),
            "\"half\" needs integer"},
        BadAtlasCase{"real_coordinates",
                     atlas("sheet.png",
                           "<key>good</key><dict><key>x</key><real>0.5</real><key>y</key><integer>0</"
                           "integer><key>w</key><integer>1</integer><key>h</key><integer>1</integer>"
                           "</dict>"),
                     "needs integer"}),
    [](const testing::TestParamInfo<BadAtlasCase>& p) { return std::string(p.param.name); });

// A name asked for before is answered from the cache alone: the file may even
// be gone from the disk. New search paths start the names over.
TEST_F(Atlas, ANameAskedForAgainIsAnsweredWithoutTheDisk) {
    const std::string file = dir_.put("menu/bg.png", "64 32");
    const auto first = textures_.addImage("menu/bg.png");
    ASSERT_TRUE(first);
    // With the file gone, any answer below that needed the disk would fail, so both lookups must
    // come from memory.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    EXPECT_EQ(textures_.addImage("menu/bg.png"), first);
    EXPECT_EQ(textures_.getTextureForKey("menu/bg.png"), first);
    EXPECT_EQ(renderer_.decodes[file], 1);

    ScratchDir other;
    other.put("menu/bg.png", "16 16");
    // The same relative name now leads to a different file. The 64-wide texture is still held by
    // `first`, so the width of 16 shows that the name was resolved again.
    files_.setSearchPaths({other.path()});
    const auto second = textures_.addImage("menu/bg.png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width(), 16) << "the old folder's answer stuck after the paths changed";
}

// Releasing keeps every picture something still holds (a sprite, an atlas's
// frames) as the very same texture, and drops the rest; with no let-go
// budget a dropped one asked for again is decoded afresh, never answered
// with a stale entry.
TEST_F(Atlas, ReleasingKeepsWhatIsStillHeldAndDropsTheRest) {
    // With a budget of zero, a released texture is freed at once instead of being kept for a later
    // request.
    textures_.setLetGoBudget(0);
    dir_.put("menu/bg.png", "64 64");
    dir_.put("menu/left.png", "8 8");
    dir_.put("lagu/subtitle.png", "512 256");
    dir_.put("lagu/subtitle.plist", atlas("subtitle.png", frameXml("line1.png", 0, 0, 512, 40)));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile("lagu/subtitle.plist"));
    const auto held = textures_.addImage("menu/bg.png");
    textures_.addImage("menu/left.png");
    // The sheet counts although no frame was asked for: it is a text picture without a PNG header,
    // so registering the atlas already loaded it.
    ASSERT_EQ(textures_.count(), 3u);
    // Four bytes a pixel: (4096 + 64 + 131072) * 4 = 540928.
    EXPECT_EQ(textures_.pixelBytes(), size_t{(64 * 64 + 8 * 8 + 512 * 256) * 4});

    // Only "left.png" goes, because its returned pointer was discarded. `held` keeps the
    // background and the atlas's frames keep the sheet.
    EXPECT_EQ(textures_.removeUnusedTextures(), 1u);
    EXPECT_EQ(textures_.count(), 2u);
    EXPECT_EQ(textures_.addImage("menu/bg.png"), held);
    EXPECT_EQ(textures_.getTextureForKey("lagu/subtitle.png"), frames_.getSpriteFrameByName("line1.png")->texture);
    // `getTextureForKey` only looks and does not load, so it stays null until `addImage` decodes
    // the picture a second time.
    EXPECT_FALSE(textures_.getTextureForKey("menu/left.png"));
    EXPECT_TRUE(textures_.addImage("menu/left.png"));
    EXPECT_EQ(renderer_.decodes[dir_.file("menu/left.png")], 2);
    EXPECT_EQ(renderer_.decodes[dir_.file("menu/bg.png")], 1);
    EXPECT_EQ(textures_.letGoBytes(), 0u);
}

// Pictures let go are kept up to the budget, the most recently let go first:
// asked for again they come back as the same texture without a decode; the
// oldest beyond the budget are freed, and one larger than the whole budget is
// never kept (it would push out everything else).
TEST_F(Atlas, LetGoPicturesComeBackWithoutADecodeWithinTheirBudget) {
    const size_t kib = 1024;
    // Three 64 x 64 pictures of 64 * 64 * 4 = 16384 bytes fill this budget exactly, so a total
    // equal to the budget must still fit.
    textures_.setLetGoBudget(48 * kib);
    for (const char* name : {"a.png", "b.png", "c.png"}) dir_.put(name, "64 64");  // 16 KiB each
    dir_.put("big.png", "128 128");                                                // 64 KiB
    // Loads a picture and releases it at once. The expected count of 1 holds only if no other
    // unheld texture is in the cache and nobody else holds this one.
    auto letGo = [&](const char* name) {
        textures_.addImage(name);  // held by the cache alone
        EXPECT_EQ(textures_.removeUnusedTextures(), 1u) << name;
    };
    // A raw pointer is kept on purpose, since a shared one would hold the picture and stop it from
    // being let go. It serves only to compare identity later.
    const engine::Texture* aWas = textures_.addImage("a.png").get();
    letGo("a.png");
    letGo("b.png");
    letGo("c.png");
    EXPECT_EQ(textures_.letGoBytes(), 48 * kib);
    EXPECT_EQ(textures_.count(), 0u);
    EXPECT_EQ(textures_.pixelBytes(), 0u);

    auto a = textures_.addImage("a.png");  // the oldest, still within the budget
    EXPECT_EQ(a.get(), aWas);
    EXPECT_EQ(textures_.getTextureForKey("a.png"), a);
    // Coming back moves the picture out of the let-go store into the cache, so 48 - 16 = 32 KiB
    // remain there.
    EXPECT_EQ(textures_.letGoBytes(), 32 * kib);
    // Without this reset the texture would still be held and the next `letGo` would release
    // nothing.
    a.reset();
    letGo("a.png");  // now the most recent
    // At 64 KiB it exceeds the whole 48 KiB budget and is freed directly. The total below stays at
    // 48 KiB, so the three small ones were not pushed out for it.
    letGo("big.png");
    EXPECT_EQ(textures_.letGoBytes(), 48 * kib);
    // From oldest to newest the store now holds b, c, a; shrinking it to 32 KiB leaves room for
    // two.
    textures_.setLetGoBudget(32 * kib);  // b goes, the oldest let go

    // Holding all four keeps them in the cache. The kept ones, a and c, return without a decode,
    // while b and the big one are decoded a second time.
    std::vector<TexturePtr> shown;
    for (const char* name : {"a.png", "b.png", "c.png", "big.png"}) shown.push_back(textures_.addImage(name));
    EXPECT_EQ(renderer_.decodes[dir_.file("a.png")], 1);
    EXPECT_EQ(renderer_.decodes[dir_.file("c.png")], 1);
    EXPECT_EQ(renderer_.decodes[dir_.file("b.png")], 2);
    EXPECT_EQ(renderer_.decodes[dir_.file("big.png")], 2);
    EXPECT_EQ(textures_.letGoBytes(), 0u);
    EXPECT_EQ(textures_.count(), 4u);
}
