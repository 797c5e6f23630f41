/*
 * Checks how the sprite frame cache reads plist sheets, which frames it turns down and what goes
 * when a sheet is removed. Each test writes small sheets into a temporary directory, loads them by
 * bare name through the search path that SetUp adds, then looks frames up by name. The cache is
 * one shared instance, so the tests use different sheet names and, but for one deliberate clash,
 * different frame names. The fixture catches log lines, which lets a test see that a refusal was
 * reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

// Builds one frame's key and dict. The text must end in the seven characters of the closing dict
// tag, because the test with two pages inserts a further key just before it.
std::string frameEntry(const std::string& name, const char* rect, const char* offset, bool rotated,
                       const char* sourceSize) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" + sourceSize +
           "</string></dict>";
}

// Writes a 4 x 2 RGBA picture and a plist that names it as its texture. It returns void because
// the ASSERT macros need that; a failed one leaves only this helper, and the calling test goes on.
void writeSheet(const testing_support::TempDir& dir, const std::string& plist, const std::string& png,
                const std::string& frames) {
    std::vector<unsigned char> px(4 * 2 * 4);
    // The largest value is 31 * 7 = 217, so no byte wraps.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 4, 2, 8));
    ASSERT_TRUE(img.saveToFile(dir.file(png)));
    // The stream is a temporary that closes at the end of the statement, so the whole plist is on
    // disk before a test loads it.
    std::ofstream(dir.file(plist))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        << frames << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        << "<key>textureFileName</key><string>" << png << "</string></dict></dict></plist>";
}

struct Fixture : ::testing::Test {
    testing_support::TempDir dir;
    std::vector<std::string> logs;
    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath(dir.path(), true);
        // The sink captures this, so TearDown has to take it out before the fixture is destroyed.
        engine::setLogSink([this](const std::string& l) { logs.push_back(l); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::AutoreleasePool::getInstance()->clear();  // what a frame's end would release
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

using SpriteFrameCacheTest = Fixture;

// On the 4 x 2 sheet a.png takes columns 0 and 1, b.jpg columns 2 and 3. trimmed.png is 1 wide
// from a source 3 wide, rotated.png carries the flag, and outside.png would end at 3 + 2 = 5. A
// refused frame does not stop its neighbours from loading.
TEST_F(SpriteFrameCacheTest, AddsPlainFramesAndRefusesTrimmedOrRotatedOnes) {
    writeSheet(dir, "s.plist", "s.png",
               frameEntry("a.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}") +
                   frameEntry("b.jpg", "{{2,0},{2,2}}", "{0,0}", false, "{2,2}") +
                   frameEntry("trimmed.png", "{{2,0},{1,2}}", "{1,0}", false, "{3,2}") +
                   frameEntry("rotated.png", "{{2,0},{2,2}}", "{0,0}", true, "{2,2}") +
                   frameEntry("outside.png", "{{3,0},{2,2}}", "{0,0}", false, "{2,2}"));
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("s.plist");
    engine::SpriteFrame* a = cache->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRect(), engine::Rect(0, 0, 2, 2));
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 4);
    ASSERT_NE(cache->getSpriteFrameByName("b.jpg"), nullptr);  // the suffix is only text
    EXPECT_EQ(cache->getSpriteFrameByName("b.jpg")->getTexture(), a->getTexture());
    // missing.png has no entry in the plist: an unknown name gives null just as a refused frame
    // does.
    for (const char* refused : {"trimmed.png", "rotated.png", "outside.png", "missing.png"}) {
        EXPECT_EQ(cache->getSpriteFrameByName(refused), nullptr) << refused;
    }
    EXPECT_TRUE(logged("trimmed.png"));
    EXPECT_TRUE(logged("rotated.png"));

    cache->removeSpriteFramesFromFile("s.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("b.jpg"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("s.plist"));
}

TEST_F(SpriteFrameCacheTest, RemovingASecondSheetKeepsFramesTheFirstOneOwns) {
    writeSheet(dir, "one.plist", "one.png",
               frameEntry("shared.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}"));
    writeSheet(dir, "two.plist", "two.png",
               frameEntry("shared.png", "{{2,0},{2,2}}", "{0,0}", false, "{2,2}") +
                   frameEntry("own.png", "{{0,0},{1,1}}", "{0,0}", false, "{1,1}"));
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("one.plist");
    cache->addSpriteFramesWithFile("two.plist");
    // The two sheets place shared.png at x = 0 and x = 2, so x tells which one the cache holds.
    EXPECT_EQ(cache->getSpriteFrameByName("shared.png")->getRect().origin.x, 0.f);  // first wins
    // two.plist lists shared.png as well, so removal has to go by which sheet supplied the frame,
    // not by the names in the plist.
    cache->removeSpriteFramesFromFile("two.plist");
    EXPECT_NE(cache->getSpriteFrameByName("shared.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("own.png"), nullptr);
}

// A frame naming a texture of its own lies in that page of the sheet; frames on one page share
// its texture, and a page that cannot be loaded drops only its own frames.
TEST_F(SpriteFrameCacheTest, FramesOnALaterPageUseThatPagesTexture) {
    std::vector<unsigned char> px(4 * 8 * 8, 200);
    engine::Image page;
    ASSERT_TRUE(page.initWithRawData(px.data(), px.size(), 8, 8, 8));
    ASSERT_TRUE(page.saveToFile(dir.file("p_extra.png")));
    auto onPage = [](const std::string& name, const char* rect, const char* texture) {
        std::string entry = frameEntry(name, rect, "{0,0}", false, "{2,2}");
        // Steps back over the closing dict tag, so the new key lands inside the frame's dict.
        entry.insert(entry.size() - 7,
                     std::string("<key>textureFileName</key><string>") + texture + "</string>");
        return entry;
    };
    writeSheet(dir, "p.plist", "p.png",
               frameEntry("first.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}") +
                   onPage("later.png", "{{6,6},{2,2}}", "p_extra.png") +
                   onPage("later2.png", "{{0,0},{2,2}}", "p_extra.png") +
                   onPage("lost.png", "{{0,0},{2,2}}", "missing.png"));
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("p.plist");
    engine::SpriteFrame* first = cache->getSpriteFrameByName("first.png");
    engine::SpriteFrame* later = cache->getSpriteFrameByName("later.png");
    ASSERT_TRUE(first && later);
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 4);
    // The rect ends at 6 + 2 = 8 both ways: inside the 8 x 8 page, but outside the 4 x 2 one, so
    // bounds must be checked against the frame's own page.
    EXPECT_EQ(later->getTexture()->getPixelsWide(), 8);  // its rect lies outside the first texture
    EXPECT_EQ(cache->getSpriteFrameByName("later2.png")->getTexture(), later->getTexture());
    EXPECT_EQ(cache->getSpriteFrameByName("lost.png"), nullptr);
    EXPECT_TRUE(logged("missing.png"));
    cache->removeSpriteFramesFromFile("p.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("later.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, MissingOrBrokenSheetAddsNothing) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("none.plist");
    std::ofstream(dir.file("broken.plist")) << "<plist><dict><key>frames</key>";
    cache->addSpriteFramesWithFile("broken.plist");
    // The plist is sound here; only its picture is deleted before loading.
    writeSheet(dir, "notex.plist", "gone.png", frameEntry("x.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}"));
    std::remove(dir.file("gone.png").c_str());
    cache->addSpriteFramesWithFile("notex.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("x.png"), nullptr);
    // A texture file without a PNG header: the sheet's size is unknown, nothing is added.
    writeSheet(dir, "nopng.plist", "nopng.png",
               frameEntry("y.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}"));
    // Replaces the PNG with 37 characters, more than the 24 bytes that reach the end of a PNG's
    // width and height, so the refusal must come from the content and not from a short read.
    std::ofstream(dir.file("nopng.png")) << "not a picture at all, but long enough";
    cache->addSpriteFramesWithFile("nopng.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("y.png"), nullptr);
}

}  // namespace
