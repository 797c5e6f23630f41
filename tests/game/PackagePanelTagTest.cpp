// The "sample" tag of the package browser's panels: on every puzzle whose key holds "_s_", and
// only there, with the panel's play circle left out.
#include <gtest/gtest.h>

#include <string>

#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/UserData.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace {

// Sprites are matched by what they draw: the same texture and the same rectangle in it. The
// texture alone would not do, since frames of one sheet share it. A frame name that is not in the
// cache gives false.
bool showsFrame(engine::Sprite* sprite, const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame && sprite->getTexture() == frame->getTexture() &&
           sprite->getTextureRect().equals(frame->getRect());
}

// Direct children of the panel showing the frame.
int childrenShowing(engine::Node* panel, const std::string& frameName) {
    int n = 0;
    // The bool from showsFrame() is added as 0 or 1. Children that are not sprites are skipped by
    // the cast.
    for (engine::Node* child : panel->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) n += showsFrame(s, frameName);
    return n;
}

// The play circle of the panel's pressed face (a grandchild), visible or not.
engine::Node* playCircle(engine::test::Harness& harness, engine::Node* panel) {
    for (auto* s : harness.findAllByType<engine::Sprite>(panel))
        if (s->getParent() != panel && showsFrame(s, "play_circle.png")) return s;
    return nullptr;
}

}  // namespace

TEST(PackagePanelTag, SamplePuzzlesCarryTheTagAndNoPlayCircle) {
    // Created before the harness and so removed after it.
    testing_support::TempDir dir;
    engine::test::Harness harness;
    MyResources::getInstance();
    auto pkg = std::make_shared<Package>("animals", true);
    ASSERT_TRUE(pkg->isLoaded());
    ASSERT_TRUE(harness.runScene(PackageScene::createScene(pkg)));

    int samples = 0;
    // At most twelve panels are checked, looked up by name from "panel0" to "panel11"; a smaller
    // package ends the loop earlier.
    for (size_t i = 0; i < pkg->_puzzles.size() && i < 12; ++i) {
        const std::string& key = pkg->_puzzles[i].name;
        SCOPED_TRACE(key);
        engine::Node* panel = harness.findByName("panel" + std::to_string(i));
        ASSERT_NE(nullptr, panel);
        const bool sample = key.find("_s_") != std::string::npos;
        samples += sample;
        // The count is exact, so a missing tag, a doubled one and a tag on an ordinary puzzle all
        // fail.
        EXPECT_EQ(sample ? 1 : 0, childrenShowing(panel, "tag_sample.png"));
        engine::Node* circle = playCircle(harness, panel);
        // The circle is present on sample panels too and is only hidden there. Code that removed
        // it would fail here.
        ASSERT_NE(nullptr, circle);
        EXPECT_EQ(!sample, circle->isVisible());
    }
    // Without a sample among the checked panels, the loop would pass without having tested the
    // tag.
    EXPECT_GE(samples, 1) << "the shipped animals package has a sample puzzle";
}

// On a cleared sample panel the tag stays clear of the three stars of the result.
TEST(PackagePanelTag, TheTagLeavesTheStarsOfAClearedSamplePanelInSight) {
    testing_support::TempDir dir;
    engine::test::Harness harness;
    MyResources::getInstance();
    {
        // This first package only supplies the puzzle names. Every puzzle is stored as cleared
        // with a time of 1000, and the package for the scene is built after that, so that it loads
        // the cleared state.
        auto probe = std::make_shared<Package>("animals", true);
        engine::ValueMap data;
        for (const Package::Puzzle& p : probe->_puzzles)
            data[p.name] = engine::Value(engine::ValueMap{{"cleared", engine::Value(true)},
                                                          {"cleared_play_time", engine::Value(1000)},
                                                          {"play_time", engine::Value(0)}});
        ASSERT_TRUE(UserData::getInstance()->saveDataForPkg("animals", data));
    }
    auto pkg = std::make_shared<Package>("animals", true);
    ASSERT_TRUE(harness.runScene(PackageScene::createScene(pkg)));
    // A bounding box is given in the parent's coordinates, and the two sprites may have different
    // parents. Converting both corners brings the boxes into one space and takes scaling on the
    // way into account.
    auto worldBox = [](engine::Node* n) {
        const engine::Rect b = n->getBoundingBox();
        const engine::Vec2 o = n->getParent()->convertToWorldSpace(b.origin);
        const engine::Vec2 e = n->getParent()->convertToWorldSpace(engine::Vec2(b.getMaxX(), b.getMaxY()));
        return engine::Rect(o.x, o.y, e.x - o.x, e.y - o.y);
    };
    int checked = 0;
    for (size_t i = 0; i < pkg->_puzzles.size() && i < 12; ++i) {
        if (pkg->_puzzles[i].name.find("_s_") == std::string::npos) continue;
        SCOPED_TRACE(pkg->_puzzles[i].name);
        // Checks that the stored progress was loaded; without it there would be no stars to
        // compare with.
        ASSERT_TRUE(pkg->_puzzles[i].cleared);
        engine::Node* panel = harness.findByName("panel" + std::to_string(i));
        ASSERT_NE(nullptr, panel);
        engine::Sprite* tag = nullptr;
        engine::Sprite* stars = nullptr;
        // The search covers the whole panel and not just its direct children, so it does not
        // matter how deep the tag or the stars sit.
        for (auto* s : harness.findAllByType<engine::Sprite>(panel)) {
            if (showsFrame(s, "tag_sample.png")) tag = s;
            if (showsFrame(s, "star3.png")) stars = s;
        }
        ASSERT_NE(nullptr, tag);
        ASSERT_NE(nullptr, stars);
        EXPECT_FALSE(worldBox(tag).intersectsRect(worldBox(stars)));
        ++checked;
    }
    // At least one sample panel must have been compared, or the loop has proved nothing.
    EXPECT_GE(checked, 1);
}
