/*
 * Checks that the texture cache hands out one texture per file, by short name or full path, and
 * that a removed entry is decoded afresh from disk. The fixture registers a temporary directory as
 * a search path, so short names resolve to the pictures written there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Ref.h"
#include "tests/support/TempDir.h"

namespace {

struct TextureCacheTest : ::testing::Test {
    testing_support::TempDir dir;
    void SetUp() override { engine::FileUtils::getInstance()->addSearchPath(dir.path(), true); }
    // Runs before the members are destroyed, so pooled objects are let go while dir still exists.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

// A failed ASSERT here returns from this helper alone; the calling test records the failure and
// carries on.
void writePicture(const testing_support::TempDir& dir, const std::string& png, int w, int h) {
    std::vector<unsigned char> px(4 * w * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 7);
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), w, h, 8));
    ASSERT_TRUE(img.saveToFile(dir.file(png)));
}

TEST_F(TextureCacheTest, KeyedByFullPathAndRemovalDecodesAgain) {
    writePicture(dir, "t.png", 4, 2);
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
    // The retain above keeps t1 alive, so t2 cannot have been given its address, and different
    // pointers really mean a second texture.
    EXPECT_NE(t2, t1);
    EXPECT_EQ(t2->getPixelsWide(), 3);
    EXPECT_EQ(t1->getPixelsWide(), 4);
    t1->release();

    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
}

}  // namespace
