/*
 * Drives menus, scroll views and page views with simulated touches, then checks selection,
 * callbacks, offsets and page events. The base fixture runs an empty scene in a Harness; buttons
 * and listeners append names to a shared log, so the order of its entries shows who got a touch
 * and when. The strip and page fixtures extend it, each adding one view to the scene in SetUp.
 * Motion that goes on after a release is played out with h.step before the resting place is
 * checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/PageView.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Touch.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Members are destroyed in reverse order of declaration. Moving log below h would leave the
// callbacks, which reach it through this, with a dead vector while the harness shuts down.
struct WidgetFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness
    Harness h;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // scene.
        ASSERT_TRUE(h.runScene(scene));
    }
    // A plain node of the given size as an item image.
    static Node* image(float w, float h, const std::string& name) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        n->setName(name);
        return n;
    }
    // Makes a 100 by 50 item centred on the given point that logs its name when activated. The
    // lambda holds its own copy of name, since the reference passed in may not last until the tap.
    MenuItemSprite* button(const std::string& name, const Vec2& at) {
        auto* item =
            MenuItemSprite::create(image(100, 50, name + ".normal"), image(100, 50, name + ".selected"),
                                   [this, name](Ref*) { log.push_back(name); });
        item->setPosition(at);
        return item;
    }
    // Logs each phase of a touch under the given name. onTouchBegan returns true to claim the
    // touch, so that the later phases are delivered here too. The listener is ordered by the
    // node's place in the scene graph, which lets a test choose who hears a touch first.
    EventListenerTouchOneByOne* recorder(const std::string& name, Node* node) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name + ".began");
            return true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // Counts from 1 because the press already covers the start, and the last move lands on the end
    // point: 600 to 500 in 4 steps gives 575, 550, 525 and 500. Without the cast, i / steps would
    // be an integer division and stay 0 until the last step.
    void drag(int id, Vec2 from, Vec2 to, int steps) {
        h.touchDown(id, from, true);
        for (int i = 1; i <= steps; ++i) {
            h.touchMove(id, from + (to - from) * (static_cast<float>(i) / steps), true);
        }
        h.touchUp(id, to, true);
    }
};

// --- Menu and items ---

TEST_F(WidgetFixture, MenuTapActivatesTheItemUnderTheTouchWithItselfAsSender) {
    Ref* sender = nullptr;
    auto* a = button("a", Vec2(100, 100));
    auto* b = MenuItemSprite::create(image(100, 50, "b"), nullptr, [&sender](Ref* s) { sender = s; });
    b->setPosition(Vec2(300, 100));
    scene->addChild(Menu::create(a, b));

    h.tap(Vec2(60, 80));  // inside a: (50..150, 75..125)
    // Item b covers 250..350 by 75..125, so this point lies just inside its corner.
    h.tap(Vec2(349, 124));
    h.tap(Vec2(200, 100));  // between them
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(sender, b);
    EXPECT_EQ(a->rect(), Rect(50, 75, 100, 50));
}

TEST_F(WidgetFixture, MenuSelectsWhileTouchedAndFollowsTheTouchBetweenItems) {
    auto* a = button("a", Vec2(100, 100));
    auto* b = button("b", Vec2(300, 100));
    scene->addChild(Menu::create(a, b));

    h.touchDown(0, Vec2(100, 100), true);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    h.touchMove(0, Vec2(200, 100), true);  // off both
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    h.touchMove(0, Vec2(300, 100), true);
    EXPECT_TRUE(b->isSelected());
    h.touchUp(0, Vec2(300, 100), true);
    EXPECT_FALSE(b->isSelected());
    // The item under the release is the one activated: the touch began on a, yet only b is logged.
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));

    // Released off every item: nothing runs.
    drag(1, Vec2(100, 100), Vec2(100, 300), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(WidgetFixture, MenuClaimsOnlyEnabledVisibleItemsOfAnEnabledVisibleMenu) {
    Node* parent = Node::create();
    scene->addChild(parent);
    auto* a = button("a", Vec2(100, 100));
    Menu* menu = Menu::create(a);
    parent->addChild(menu);
    // Sits behind the menu at the scene itself, so it hears a touch only when the menu lets it
    // through.
    recorder("behind", scene);

    // Each case breaks one condition and then restores it, so the cases do not affect each other.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> reset;
    };
    std::vector<Case> cases = {
        {"item disabled", [&] { a->setEnabled(false); }, [&] { a->setEnabled(true); }},
        {"item hidden", [&] { a->setVisible(false); }, [&] { a->setVisible(true); }},
        {"ancestor hidden", [&] { parent->setVisible(false); }, [&] { parent->setVisible(true); }},
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.set();
        h.tap(Vec2(100, 100));
        EXPECT_EQ(log, (std::vector<std::string>{"behind.began", "behind.ended"}));
        c.reset();
    }
    // Enabled again: the menu swallows the touch.
    log.clear();
    h.tap(Vec2(100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(WidgetFixture, MenuTracksOneTouchAtATimeAndACancelActivatesNothing) {
    auto* a = button("a", Vec2(100, 100));
    auto* b = button("b", Vec2(300, 100));
    scene->addChild(Menu::create(a, b));
    h.touchDown(0, Vec2(100, 100), true);
    // The first finger still holds the menu, so the second neither selects b nor activates it when
    // lifted.
    h.touchDown(1, Vec2(300, 100), true);
    EXPECT_FALSE(b->isSelected());
    h.touchUp(1, Vec2(300, 100), true);
    h.touchCancel(0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetFixture, ToggleMovesToTheNextItemBeforeItsCallbackAndSetIndexIsSilent) {
    std::vector<unsigned int> seen;
    auto* on = MenuItemSprite::create(image(40, 40, "on"), image(40, 40, "on.pressed"), nullptr);
    auto* off = MenuItemSprite::create(image(60, 40, "off"), image(60, 40, "off.pressed"), nullptr);
    // Declared ahead of the item because the callback captures it by reference; it is set long
    // before a tap can run the callback.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* s) {
            EXPECT_EQ(s, toggle);
            seen.push_back(toggle->getSelectedIndex());
        },
        on, off);
    toggle->setPosition(Vec2(100, 100));
    scene->addChild(Menu::create(toggle));

    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    h.touchDown(0, Vec2(100, 100), true);
    EXPECT_TRUE(on->isSelected());  // forwarded to the shown item
    h.touchUp(0, Vec2(100, 100), true);
    // The callback itself read index 1, so the switch away from 0 was already done when it ran.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1}));
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(off->isVisible());
    // The toggle takes over the size of the item it now shows.
    EXPECT_EQ(toggle->getContentSize(), Size(60, 40));
    h.tap(Vec2(100, 100));
    // Stepping on from the last item wraps round to index 0.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 0}));

    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(7);  // ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    // Still the two entries from the taps: setting the index from code runs no callback.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(toggle->getSubItems().size(), 2u);
}

TEST_F(WidgetFixture, LabelItemGrowsWhilePressedAndSpriteItemPassesOpacityToItsImages) {
    auto* label = MenuItemLabel::create(image(80, 30, "text"), [this](Ref*) { log.push_back("label"); });
    label->setPosition(Vec2(100, 100));
    auto* sprite = button("s", Vec2(400, 400));
    scene->addChild(Menu::create(label, sprite));
    h.touchDown(0, Vec2(100, 100), true);
    EXPECT_FLOAT_EQ(label->getScale(), MenuItemLabel::kPressedScale);
    h.touchUp(0, Vec2(100, 100), true);
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"label"}));

    // Both images must take the value, whichever is shown, or the item's opacity would jump when
    // pressed.
    sprite->setOpacity(127);
    EXPECT_EQ(sprite->getNormalImage()->getOpacity(), 127);
    EXPECT_EQ(sprite->getSelectedImage()->getOpacity(), 127);
}

TEST_F(WidgetFixture, AnItemWhoseCallbackRebuildsTheMenuSurvivesItsOwnActivation) {
    Menu* menu = nullptr;
    // Removing the menu can drop the last outside reference to the item whose callback is running,
    // so the activation has to keep the item alive until the callback returns.
    auto* a = MenuItemSprite::create(image(100, 50, "a"), nullptr, [&](Ref*) {
        menu->removeFromParent();
        log.push_back("removed");
    });
    a->setPosition(Vec2(100, 100));
    menu = Menu::create(a);
    scene->addChild(menu);
    h.tap(Vec2(100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- ScrollView ---

struct StripFixture : WidgetFixture {
    ScrollView* view = nullptr;
    void SetUp() override {
        // Has to come first: scene is null until the base SetUp has run.
        WidgetFixture::SetUp();
        view = ScrollView::create(Size(720, 290));
        view->setPosition(Vec2(0, 123));
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        // The content is 5 * 206 + 26 = 1056 wide in a view of 720, so the container can travel
        // 1056 - 720 = 336, from x = 0 to x = -336. The limits in the tests below come from these
        // numbers.
        view->setContentSize(Size(5 * 206 + 26, 290));
        scene->addChild(view);
    }
};

TEST_F(StripFixture, ChildrenGoIntoTheContainerWhoseSizeIsTheContentSize) {
    Node* child = Node::create();
    view->addChild(child, 0, 7);
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(view->getContainer()->getChildByTag(7), child);
    EXPECT_EQ(view->getContentSize(), Size(1056, 290));
    EXPECT_EQ(view->getViewSize(), Size(720, 290));
    EXPECT_EQ(view->minContainerOffset(), Vec2(-336, 0));
    EXPECT_EQ(view->maxContainerOffset(), Vec2::kZero);
    // Only dragging keeps to the limits. Here x lies beyond -336 and y is off the scrolling axis,
    // and both are kept.
    view->setContentOffset(Vec2(-1000, 5));  // stored as given
    EXPECT_EQ(view->getContentOffset(), Vec2(-1000, 5));
    view->removeChild(child);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 0u);
}

TEST_F(StripFixture, DragMovesTheAllowedAxisWithinTheLimits) {
    drag(0, Vec2(600, 200), Vec2(500, 260), 4);  // left and up: only x follows
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, 0));
    h.step(120);  // inertia settles within the limits
    EXPECT_LE(view->getContentOffset().x, -100.f);
    EXPECT_GE(view->getContentOffset().x, -336.f);

    view->setContentOffset(Vec2(-100, 0));
    // From -100, a drag of +600 would end at 500, so the upper limit stops it at 0.
    drag(1, Vec2(100, 200), Vec2(700, 200), 6);
    EXPECT_EQ(view->getContentOffset(), Vec2::kZero);
    // One drag asks for 690 of the 336 available; the second pushes on from the end and must not
    // get past it.
    drag(2, Vec2(700, 200), Vec2(10, 200), 2);
    drag(3, Vec2(700, 200), Vec2(10, 200), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(-336, 0));

    // Outside the view rectangle nothing moves.
    view->setContentOffset(Vec2::kZero);
    // The view spans y from 123 to 123 + 290 = 413, so a touch at y = 50 begins outside it.
    drag(4, Vec2(600, 50), Vec2(100, 50), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2::kZero);
}

TEST_F(StripFixture, ReleasedFastItCoastsToAStopWithoutPassingTheEnd) {
    h.touchDown(0, Vec2(600, 200), true);
    h.touchMove(0, Vec2(560, 200), true);
    h.touchUp(0, Vec2(560, 200), true);
    EXPECT_EQ(view->getContentOffset().x, -40.f);
    h.step(1);
    float after1 = view->getContentOffset().x;
    // With the finger gone, one step carries the container past the -40 where it was released.
    EXPECT_LT(after1, -40.f);
    h.step(300);
    float settled = view->getContentOffset().x;
    EXPECT_GE(settled, -336.f);
    h.step(10);
    // Compared exactly, so that even a slow creep after the 300 steps would be noticed.
    EXPECT_EQ(view->getContentOffset().x, settled);
}

TEST_F(StripFixture, AContainerSmallerThanTheViewDoesNotMove) {
    // With content of 400 in a view of 720, the lower limit would work out at 720 - 400 = 320,
    // above the upper limit of 0, so there is no range to move in.
    view->setContentSize(Size(400, 290));
    drag(0, Vec2(300, 200), Vec2(100, 200), 2);
    EXPECT_EQ(view->getContentOffset(), Vec2::kZero);
}

TEST_F(StripFixture, ListenersBoundToTheViewLaterRunFirstAndBothGetTheTouch) {
    recorder("strip", view);
    // Sets only onTouchBegan, so the dispatcher has to cope with a claimed touch whose other
    // handlers are empty.
    auto* own = EventListenerTouchOneByOne::create();
    own->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("behind.began");
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(own, scene);
    drag(0, Vec2(600, 200), Vec2(580, 200), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"strip.began", "behind.began", "strip.moved", "strip.ended"}));
    EXPECT_EQ(view->getContentOffset(), Vec2(-20, 0));  // the view dragged too
}

TEST_F(StripFixture, ClippingScissorsToTheViewRectangleOnlyWhenOn) {
    auto* rec = new RecordingRenderer();
    Director::getInstance()->setRenderer(rec);
    view->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 50, 50));
    // Draws one frame into a cleared record and counts the commands that open a clip. rfind with
    // position 0 matches at the start only, which makes it a prefix test; "scissor end" shares the
    // prefix but closes a clip, so it is left out.
    auto scissors = [&] {
        rec->clearRecord();
        h.step();
        int n = 0;
        for (const auto& t : rec->getTargets()) {
            for (const auto& c : t.commands) n += c.rfind("scissor ", 0) == 0 && c != "scissor end";
        }
        return n;
    };
    EXPECT_EQ(scissors(), 1);
    view->setClippingToBounds(false);
    EXPECT_EQ(scissors(), 0);
    EXPECT_EQ(view->getViewRect(), Rect(0, 123, 720, 290));
}

// --- PageView ---

struct PagesFixture : WidgetFixture {
    PageView* pages = nullptr;
    std::vector<int> events;
    void SetUp() override {
        WidgetFixture::SetUp();
        pages = PageView::create();
        pages->setContentSize(Size(720, 1102));
        pages->setClippingEnabled(false);
        // Asks the sender for its page at the moment of the event, so events also shows that the
        // index is already updated by then.
        pages->addEventListener([this](Ref* s, PageView::EventType) {
            events.push_back(static_cast<PageView*>(s)->getCurrentPageIndex());
        });
        scene->addChild(pages);
    }
    // Pages are as wide as the view, so page i sits at x = 720 * i and is shown when the inner
    // container stands at -720 * i.
    void addPages(int n) {
        for (int i = 0; i < n; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(720, 1102));
            pages->addPage(page);
        }
    }
};

TEST_F(PagesFixture, ScrollToPageClampsAndFiresNoEvent) {
    // An index of -1 means there are no pages; adding the first ones makes page 0 current without
    // any scroll call.
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    pages->scrollToPage(2, 0);  // no pages: nothing
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    addPages(3);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages->getPage(1)->getPosition(), Vec2(720, 0));
    pages->scrollToPage(1, 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(pages->getInnerContainer()->getPosition(), Vec2(-720, 0));
    // Out-of-range targets go to the nearest page: 9 becomes 2, and -4 further down becomes 0.
    pages->scrollToPage(9, 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(pages->getCurrentPage(), pages->getPage(2));
    pages->scrollToPage(-4, 0.3f);
    // The index changes at once, while the container needs the steps below to get there.
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    h.step(20);
    EXPECT_EQ(pages->getInnerContainer()->getPosition(), Vec2::kZero);
    EXPECT_TRUE(events.empty());
}

TEST_F(PagesFixture, ASwipePastTheThresholdTurnsOnePageAndReportsIt) {
    addPages(3);
    drag(0, Vec2(600, 500), Vec2(400, 500), 4);  // 200 > 15% of 720
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // Index and event are both in place at the release, before the steps that bring the container
    // to rest.
    EXPECT_EQ(events, (std::vector<int>{1}));
    h.step(30);
    EXPECT_EQ(pages->getInnerContainer()->getPosition(), Vec2(-720, 0));

    // The threshold is 15% of 720 = 108, so a drag of 50 does not turn the page.
    drag(1, Vec2(400, 500), Vec2(350, 500), 2);  // 50: springs back
    h.step(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(pages->getInnerContainer()->getPosition(), Vec2(-720, 0));

    drag(2, Vec2(100, 500), Vec2(500, 500), 4);  // back to the first
    drag(3, Vec2(100, 500), Vec2(600, 500), 4);  // already first: stays
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    h.step(30);
    EXPECT_EQ(pages->getInnerContainer()->getPosition(), Vec2::kZero);
}

TEST_F(PagesFixture, WhatThePagesHoldGetsTheSameTouches) {
    addPages(2);
    Layer* panel = Layer::create();
    panel->setContentSize(Size(140, 206));
    pages->getPage(0)->addChild(panel);
    recorder("panel", panel);
    // Starts inside the 140 by 206 panel and moves only 10, well short of 108, so the panel sees
    // the whole touch and the page stays.
    drag(0, Vec2(70, 100), Vec2(60, 100), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"panel.began", "panel.moved", "panel.ended"}));
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_TRUE(events.empty());
}

}  // namespace
