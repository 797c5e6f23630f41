#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "tests/support/TempDir.h"

namespace {

std::string frameEntry(const std::string& name, const char* rect, const char* offset, bool rotated,
                       const char* sourceSize) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
           "<key>sourceSize</key><string>" + sourceSize + "</string></dict>";
}

void writeSheet(const testing_support::TempDir& dir, const std::string& plist, const std::string& png,
                const std::string& frames) {
    std::vector<unsigned char> px(4 * 2 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 4, 2, 8));
    ASSERT_TRUE(img.saveToFile(dir.file(png)));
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
using TextureCacheTest = Fixture;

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
    EXPECT_EQ(cache->getSpriteFrameByName("shared.png")->getRect().origin.x, 0.f);  // first wins
    cache->removeSpriteFramesFromFile("two.plist");
    EXPECT_NE(cache->getSpriteFrameByName("shared.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("own.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, MissingOrBrokenSheetAddsNothing) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("none.plist");
    std::ofstream(dir.file("broken.plist")) << "<plist><dict><key>frames</key>";
    cache->addSpriteFramesWithFile("broken.plist");
    writeSheet(dir, "notex.plist", "gone.png", frameEntry("x.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}"));
    std::remove(dir.file("gone.png").c_str());
    cache->addSpriteFramesWithFile("notex.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("x.png"), nullptr);
    // A texture file without a PNG header: the sheet's size is unknown, nothing is added.
    writeSheet(dir, "nopng.plist", "nopng.png",
               frameEntry("y.png", "{{0,0},{2,2}}", "{0,0}", false, "{2,2}"));
    std::ofstream(dir.file("nopng.png")) << "not a picture at all, but long enough";
    cache->addSpriteFramesWithFile("nopng.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("y.png"), nullptr);
}

TEST_F(TextureCacheTest, KeyedByFullPathAndRemovalDecodesAgain) {
    writeSheet(dir, "t.plist", "t.png", "");
    auto* cache = engine::TextureCache::getInstance();
    engine::Texture2D* t1 = cache->addImage("t.png");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(cache->addImage(dir.file("t.png")), t1);  // the same file by its full path
    EXPECT_EQ(cache->getTextureForKey("t.png"), t1);
    EXPECT_EQ(t1->getPixelsWide(), 4);
    EXPECT_EQ(t1->getPixelsHigh(), 2);
    EXPECT_EQ(t1->getContentSize(), engine::Size(4, 2));
    EXPECT_TRUE(t1->isAntiAlias());

    t1->retain();  // a holder keeps its texture
    cache->removeTextureForKey("t.png");
    EXPECT_EQ(cache->getTextureForKey("t.png"), nullptr);
    // Changed on disk: the next load decodes the file again.
    std::vector<unsigned char> px(3 * 3 * 4, 255);
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 3, 3, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("t.png")));
    engine::Texture2D* t2 = cache->addImage("t.png");
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(t2, t1);
    EXPECT_EQ(t2->getPixelsWide(), 3);
    EXPECT_EQ(t1->getPixelsWide(), 4);
    t1->release();

    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
}

TEST(Texture2D, PremultipliesItsCopyAndKeepsFilterSettings) {
    const unsigned char px[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    engine::Texture2D t;
    ASSERT_TRUE(t.initWithRGBAData(px, 2, 1));
    const auto& p = t.getPixels();
    EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.end()),
              (std::vector<unsigned char>{100, 50, 25, 128, 10, 20, 30, 255}));
    t.setAliasTexParameters();
    EXPECT_FALSE(t.isAntiAlias());
    t.setAntiAliasTexParameters();
    EXPECT_TRUE(t.isAntiAlias());
    EXPECT_EQ(t.getName(), 0u);  // no context: nothing uploaded
}

// The sheets take the decoded image's own bytes: every alpha, clear and opaque included, must
// come out as the formula gives it, and the image is left empty.
TEST(Texture2D, TakingAnImagesBytesPremultipliesThemByTheFormula) {
    std::vector<unsigned char> px;
    for (int a = 0; a < 256; ++a) {
        for (int c : {0, 1, 127, 128, 254, 255}) {
            px.insert(px.end(), {static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c),
                                 static_cast<unsigned char>(c / 2), static_cast<unsigned char>(a)});
        }
    }
    const int width = static_cast<int>(px.size() / 4);
    std::vector<unsigned char> expected = px;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        for (int k = 0; k < 3; ++k)
            expected[i + k] = static_cast<unsigned char>((px[i + k] * px[i + 3] + 127) / 255);
    }
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(px.data(), px.size(), width, 1, 8));
    engine::Texture2D taken;
    ASSERT_TRUE(taken.initByTakingImage(image));
    EXPECT_EQ(taken.getPixels(), expected);
    EXPECT_EQ(taken.getPixelsWide(), width);
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_FALSE(taken.initByTakingImage(image));  // nothing left to take
    image->release();

    engine::Texture2D copied;
    ASSERT_TRUE(copied.initWithRGBAData(px.data(), width, 1));
    EXPECT_EQ(copied.getPixels(), expected);
}

}  // namespace
