// What the popup's blurred background is made from when the screen holds a page view or a
// scroll view: the page being seen and the scroll view's content, recorded by the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "engine/Layer.h"
#include "engine/PageView.h"
#include "engine/RenderTexture.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class PopupSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        rec = new RecordingRenderer();
        harness.director()->setRenderer(rec);
        scene = Scene::create();
        screen = LayerColor::create(Color4B(30, 120, 200, 255));
        scene->addChild(screen);
    }
    static Sprite* sprite(Node* parent, const Vec2& at) {
        Sprite* s = Sprite::createWithSpriteFrameName("ani_rabbit.png");
        s->setPosition(at);
        parent->addChild(s);
        return s;
    }
    // Shows a popup over the screen and returns what went into the snapshot texture.
    std::vector<const Node*> snapshotOfShownPopup() {
        EXPECT_TRUE(harness.runScene(scene));
        harness.step(2);
        rec->clearRecord();
        Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
        p->show(nullptr);
        EXPECT_TRUE(p->isSnapshotPending());
        harness.step();
        for (const RecordingRenderer::Target& t : rec->getTargets())
            if (t.renderTexture) return t.drawnNodes;  // the first: the snapshot, then the blurred copy
        ADD_FAILURE() << "no snapshot drawn";
        return {};
    }
    static bool has(const std::vector<const Node*>& nodes, const Node* n) {
        return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
    }

    testing_support::TempDir dir;
    test::Harness harness;
    RecordingRenderer* rec = nullptr;
    Scene* scene = nullptr;
    LayerColor* screen = nullptr;
};

}  // namespace

TEST_F(PopupSnapshot, OfAPageViewOnlyTheCurrentPageIsDrawn) {
    PageView* pages = PageView::create();
    pages->setContentSize(Size(720, 1280));
    // The neighbours would show inside the screen if the whole view were drawn without its clip.
    pages->setClippingEnabled(false);
    std::vector<Sprite*> onPage;
    for (int i = 0; i < 3; ++i) {
        Layout* page = Layout::create();
        page->setContentSize(Size(720, 1280));
        pages->addPage(page);
        onPage.push_back(sprite(page, Vec2(i == 1 ? 100 : 700, 640)));
    }
    screen->addChild(pages);
    pages->scrollToPage(1, 0.f);
    Sprite* beside = sprite(screen, Vec2(300, 300));

    auto drawn = snapshotOfShownPopup();
    ASSERT_EQ(1, pages->getCurrentPageIndex());
    EXPECT_TRUE(has(drawn, onPage[1]));
    EXPECT_FALSE(has(drawn, onPage[0]));
    EXPECT_FALSE(has(drawn, onPage[2]));
    EXPECT_TRUE(has(drawn, beside)) << "other children are drawn as they are";
}

TEST_F(PopupSnapshot, OfAScrollViewItsContainerIsDrawnWithoutTheClip) {
    ScrollView* scroll = ScrollView::create(Size(720, 290));
    scroll->setDirection(ScrollView::Direction::HORIZONTAL);
    scroll->setClippingToBounds(true);
    scroll->setContentSize(Size(1500, 290));
    scroll->setPosition(Vec2(0, 123));
    Sprite* inside = sprite(scroll, Vec2(116, 178));
    Sprite* outside = sprite(scroll, Vec2(1300, 178));
    screen->addChild(scroll);

    auto drawn = snapshotOfShownPopup();
    EXPECT_TRUE(has(drawn, inside));
    EXPECT_TRUE(has(drawn, outside)) << "the container as a whole";
    const RecordingRenderer::Target* snap = nullptr;
    for (const RecordingRenderer::Target& t : rec->getTargets())
        if (t.renderTexture && !snap) snap = &t;
    ASSERT_NE(nullptr, snap);
    for (const std::string& c : snap->commands) EXPECT_EQ(std::string::npos, c.find("scissor")) << c;
}
