// The "sample" tag of the package browser's panels: on every puzzle whose key holds "_s_", and
// only there, with the panel's play circle left out.
#include <gtest/gtest.h>

#include <string>

#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace {

bool showsFrame(engine::Sprite* sprite, const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame && sprite->getTexture() == frame->getTexture() && sprite->getTextureRect().equals(frame->getRect());
}

// Direct children of the panel showing the frame.
int childrenShowing(engine::Node* panel, const std::string& frameName) {
    int n = 0;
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
    testing_support::TempDir dir;
    engine::test::Harness harness;
    MyResources::getInstance();
    auto pkg = std::make_shared<Package>("animals", true);
    ASSERT_TRUE(pkg->isLoaded());
    ASSERT_TRUE(harness.runScene(PackageScene::createScene(pkg)));

    int samples = 0;
    for (size_t i = 0; i < pkg->_puzzles.size() && i < 12; ++i) {
        const std::string& key = pkg->_puzzles[i].name;
        SCOPED_TRACE(key);
        engine::Node* panel = harness.findByName("panel" + std::to_string(i));
        ASSERT_NE(nullptr, panel);
        const bool sample = key.find("_s_") != std::string::npos;
        samples += sample;
        EXPECT_EQ(sample ? 1 : 0, childrenShowing(panel, "tag_sample.png"));
        engine::Node* circle = playCircle(harness, panel);
        ASSERT_NE(nullptr, circle);
        EXPECT_EQ(!sample, circle->isVisible());
    }
    EXPECT_GE(samples, 1) << "the shipped animals package has a sample puzzle";
}
