// Popups and busy overlays on a real screen, headless: which layer gets touches and keys at each
// step of a stack, the show and hide animations with the owner's callbacks, the show retry while
// a screen slides in, and the snapshot's lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/RenderTexture.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;
using Key = EventKeyboard::KeyCode;

namespace {

// A screen that records the input it gets.
class Screen : public LayerColor {
public:
    static Screen* create() { return createWith<Screen>(); }
    bool init() override {
        if (!initWithColor(Color4B(30, 120, 200, 255))) return false;
        auto* touch = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so its end or cancel is delivered here as well. If it
        // returned false, a tap would leave "began" alone and the comparisons with screenTouch
        // would fail.
        touch->onTouchBegan = [this](Touch*, Event*) {
            events.push_back("began");
            return true;
        };
        touch->onTouchEnded = [this](Touch*, Event*) { events.push_back("ended"); };
        touch->onTouchCancelled = [this](Touch*, Event*) { events.push_back("cancelled"); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
        auto* keys = EventListenerKeyboard::create();
        // Keys are recorded by their enum number, so expectations such as "press 6" for KEY_BACK
        // and "press 23" for KEY_LEFT_ARROW depend on the order of KeyCode. Changing that enum
        // means changing those strings.
        keys->onKeyPressed = [this](Key k, Event*) { events.push_back("press " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](Key k, Event*) {
            events.push_back("release " + std::to_string(int(k)));
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        return true;
    }
    // Hands over the events so far and leaves the list empty, because the swap exchanges it with a
    // fresh vector. Two calls in a row therefore give the events and then nothing.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Runs one Screen in a scene and offers helpers that send input and report what got through to
// that Screen. An empty answer means that a popup or overlay above took the input. The fixture is
// built anew for each test, but the popup list is static, so several tests check that it is empty
// again at their end.
class PopupStack : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        scene = Scene::create();
        screen = Screen::create();
        scene->addChild(screen);
        // Something drawn on the screen.
        Sprite* s = Sprite::createWithSpriteFrameName("ani_rabbit.png");
        s->setPosition(100, 100);
        // This sprite is the screen's first child. The snapshot test compares the drawn node with
        // getChildren()[0], so anything else put on the screen must be added after it.
        screen->addChild(s);
        // A fatal failure here makes gtest skip the test body, so no test runs without a running
        // scene. TearDown is still called and finds kept empty.
        ASSERT_TRUE(harness.runScene(scene));
    }

    // Shows and steps until the show animation is over (snapshot, clean-up, 0.2 s).
    void showAndSettle(Popup* p) {
        p->show(nullptr);
        settle();
    }
    // The default of 20 frames has to cover the whole show or hide sequence, not just the
    // animation. If either gets longer, raise this count, or the checks that follow will look at a
    // popup still in motion.
    void settle(int frames = 20) { harness.step(frames); }

    // A tap on the screen, away from any button; what the screen got from it.
    Events tapScreen() {
        // Throws away whatever earlier steps left in the list, so the result holds the events of
        // this tap alone.
        screen->take();
        harness.tap(Vec2(40, 1200));
        return screen->take();
    }
    // Unlike tapScreen, this settles before it returns, so a hide started by the key has finished
    // and the caller can check onScene straight away. The result is what the screen beneath
    // received, not what the popup did with the key.
    Events tapKey(Key k) {
        screen->take();
        harness.keyTap(k);
        settle();
        return screen->take();
    }
    // Works out a position and touches nothing, so it also serves for a popup that is covered:
    // tests tap there to show that the covered one does not react. It relies on the menu being the
    // last child of the content and OK being the menu's first item. The point (91, 35) is in the
    // button's own coordinates.
    static Vec2 okButtonOf(Popup* p) {
        auto* menu = dynamic_cast<Menu*>(p->getContent()->getChildren().back());
        Node* ok = menu->getChildren().front();
        return ok->convertToWorldSpace(Vec2(91, 35));
    }
    // Gives back the references taken by keep(). gtest calls this before the fixture's members are
    // destroyed, so the popups are released while the harness still exists.
    void TearDown() override {
        for (Popup* p : kept) p->release();
    }
    // Kept alive to the end of the test, so it can be asked about after it has gone.
    Popup* keep(Popup* p) {
        // Without this reference a popup could be freed once it leaves the scene, and a later
        // onScene(p) would read freed memory. It is balanced in TearDown, so a test must not
        // release it a second time.
        p->retain();
        kept.push_back(p);
        return p;
    }
    // The callbacks copy the name but hold the log by pointer, so the caller's vector must outlive
    // every show or hide that can still finish. The flag passed to onHidden becomes the text: true
    // gives "a hidden ok", false gives "a hidden cancel".
    Popup* textPopup(std::vector<std::string>* log, const std::string& name) {
        Popup* p = keep(Popup::createWithText("Body", name, PopupButtons::OK_CANCEL));
        p->onShown = [log, name]() { log->push_back(name + " shown"); };
        p->onHidden = [log, name](bool ok) { log->push_back(name + (ok ? " hidden ok" : " hidden cancel")); };
        return p;
    }
    // Being attached to a parent is what counts, not being visible. A popup keeps its parent until
    // its hide is over, so settle first when the question is whether it has gone.
    static bool onScene(Node* n) { return n->getParent() != nullptr; }

    // The full record of one tap that reaches the screen. A touch taken away halfway would end in
    // "cancelled" and not match.
    const Events screenTouch{"began", "ended"};
    const Events none{};

    // Declared before the harness, so it is constructed first and destroyed last: the directory
    // exists for the harness's whole life. Keep this order.
    testing_support::TempDir dir;
    test::Harness harness;
    Scene* scene = nullptr;
    Screen* screen = nullptr;
    std::vector<Popup*> kept;
};

TEST_F(PopupStack, PopupOverPopupBackClosesTheTopFirst) {
    std::vector<std::string> log;
    EXPECT_EQ(tapScreen(), screenTouch);
    Popup* a = textPopup(&log, "a");
    showAndSettle(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a shown"}));
    EXPECT_EQ(a->getLocalZOrder(), 1);
    EXPECT_EQ(tapScreen(), none);

    Popup* b = textPopup(&log, "b");
    showAndSettle(b);
    EXPECT_EQ(b->getPopupBelow(), a);
    EXPECT_EQ(b->getLocalZOrder(), 2);
    // The second popup reuses the background texture of the one below instead of taking a snapshot
    // with the first popup in it.
    EXPECT_EQ(b->getBackground()->getTexture(), a->getBackground()->getTexture());
    EXPECT_EQ(Popup::getPopups(), (std::vector<Popup*>{a, b}));
    EXPECT_EQ(tapScreen(), none);
    // Both OK buttons sit in the same place: the tap reaches B's only.
    harness.tap(okButtonOf(a));
    settle();
    EXPECT_TRUE(onScene(a));
    EXPECT_FALSE(onScene(b));
    EXPECT_EQ(log.back(), "b hidden ok");
    // With B gone the touches must not fall through to the screen, because A is still up and
    // blocks it.
    EXPECT_EQ(tapScreen(), none);

    Popup* c = textPopup(&log, "c");
    showAndSettle(c);
    EXPECT_EQ(c->getPopupBelow(), a);
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_FALSE(onScene(c));
    EXPECT_TRUE(onScene(a));
    EXPECT_EQ(tapScreen(), none);

    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_FALSE(onScene(a));
    EXPECT_EQ(log, (std::vector<std::string>{"a shown", "b shown", "b hidden ok", "c shown",
                                             "c hidden cancel", "a hidden cancel"}));
    EXPECT_TRUE(Popup::getPopups().empty());
    EXPECT_EQ(tapScreen(), screenTouch);
    // With the stack empty, Back reaches the screen again, both the press and the release. This
    // shows that its listeners were resumed and not just its touches.
    EXPECT_EQ(tapKey(Key::KEY_BACK), (Events{"press 6", "release 6"}));
}

TEST_F(PopupStack, LowerPopupClosedFirstLeavesTheScreenBlocked) {
    std::vector<std::string> log;
    Popup* a = textPopup(&log, "a");
    showAndSettle(a);
    Popup* b = textPopup(&log, "b");
    showAndSettle(b);
    // Closes the popup in the middle of the order, beneath B. Its going must not wake the screen,
    // since B still stands over it.
    a->hide(true, false);
    settle();
    EXPECT_FALSE(onScene(a));
    EXPECT_EQ(tapScreen(), none);
    // The top one still works: Enter is OK.
    EXPECT_EQ(tapKey(Key::KEY_KP_ENTER), none);
    EXPECT_FALSE(onScene(b));
    EXPECT_EQ(log.back(), "b hidden ok");
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, OkButtonOfTheTopPopup) {
    std::vector<std::string> log;
    Popup* a = textPopup(&log, "a");
    showAndSettle(a);
    harness.tap(okButtonOf(a));
    settle();
    EXPECT_FALSE(onScene(a));
    EXPECT_EQ(log.back(), "a hidden ok");
}

TEST_F(PopupStack, OverlayOverPopupPausesThePopupBeneath) {
    std::vector<std::string> log;
    Popup* a = textPopup(&log, "a");
    showAndSettle(a);
    LoadingOverlay* busy = LoadingOverlay::create(false);
    // The test asks about the overlay after its hide has removed it from the scene, so it holds
    // its own reference until the release below.
    busy->retain();
    showAndSettle(busy);
    EXPECT_EQ(Popup::getPopups(), (std::vector<Popup*>{a}));  // never on the stack
    EXPECT_EQ(busy->getPopupBelow(), a);
    EXPECT_EQ(busy->getLocalZOrder(), a->getLocalZOrder() + 1);
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_TRUE(onScene(a));
    EXPECT_TRUE(onScene(busy));
    // A's OK button lies under the overlay. The tap must do nothing, which shows that A is paused
    // together with the screen.
    harness.tap(okButtonOf(a));
    settle();
    EXPECT_TRUE(onScene(a));

    EXPECT_TRUE(busy->hide(true, false));
    settle();
    EXPECT_FALSE(onScene(busy));
    busy->release();
    EXPECT_EQ(tapScreen(), none);
    // Back now closes A, so the end of the overlay gave the input back to the popup directly
    // beneath and not to the screen.
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_FALSE(onScene(a));
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, MiddlePopupClosedFirstLeavesTheBottomOneBlocked) {
    // A beneath B beneath a third modal; B closes first (as when B's OK shows a busy overlay or
    // another popup). A must stay paused while the third one is up.
    for (bool thirdIsOverlay : {true, false}) {
        SCOPED_TRACE(thirdIsOverlay ? "overlay on top" : "popup on top");
        std::vector<std::string> log;
        Popup* a = keep(Popup::createWithText("Body", "a", PopupButtons::OK));  // OK at the centre
        // The log is local to this loop pass, while the popup lives on until TearDown. That holds
        // because A is hidden, and has called back, before the pass ends.
        a->onHidden = [&log](bool) { log.push_back("a hidden"); };
        showAndSettle(a);
        Popup* b = textPopup(&log, "b");
        showAndSettle(b);
        // OK and Cancel leave a gap at the centre, where A's OK is.
        Popup* third = thirdIsOverlay ? static_cast<Popup*>(LoadingOverlay::create(false))
                                      : Popup::createWithText("Body", "c", PopupButtons::OK_CANCEL);
        keep(third);
        showAndSettle(third);
        b->hide(true, false);
        settle();
        ASSERT_FALSE(onScene(b));
        // A's OK is at the centre, where neither kind of third popup has a button. If closing B
        // had resumed A, this tap would close A and the next check would fail.
        harness.tap(okButtonOf(a));
        settle();
        EXPECT_TRUE(onScene(a));
        EXPECT_TRUE(onScene(third));
        EXPECT_EQ(tapScreen(), none);

        third->hide(true, false);
        settle();
        // The same tap as before, now with nothing above A. That it closes A proves the earlier
        // tap was blocked and had not simply missed the button.
        harness.tap(okButtonOf(a));
        settle();
        EXPECT_FALSE(onScene(a));
        EXPECT_EQ(log.back(), "a hidden");
        EXPECT_EQ(tapScreen(), screenTouch);
    }
}

TEST_F(PopupStack, PopupClosedUnderAnOverlayLeavesTheScreenBlocked) {
    std::vector<std::string> log;
    Popup* a = textPopup(&log, "a");
    showAndSettle(a);
    LoadingOverlay* busy = LoadingOverlay::create(false);
    busy->retain();
    showAndSettle(busy);
    a->hide(true, true);
    settle();
    EXPECT_FALSE(onScene(a));
    EXPECT_EQ(tapScreen(), none);
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_TRUE(onScene(busy));
    busy->hide(true, false);
    settle();
    busy->release();
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, PopupOverOverlayTakesTheKeysAndBuildsItsOwnBackground) {
    LoadingOverlay* busy = LoadingOverlay::create(true);  // cancellable: Back would close it
    busy->retain();
    std::vector<bool> busyHidden;
    busy->onHidden = [&busyHidden](bool ok) { busyHidden.push_back(ok); };
    showAndSettle(busy);
    EXPECT_TRUE(Popup::getPopups().empty());
    EXPECT_EQ(tapScreen(), none);

    // The usual sequence: an error popup over the overlay.
    std::vector<std::string> log;
    Popup* p = textPopup(&log, "p");
    p->show(nullptr);
    EXPECT_TRUE(p->isSnapshotPending());  // the first popup of the screen: its own snapshot
    settle();
    EXPECT_EQ(p->getPopupBelow(), nullptr);
    // Overlays are not in the popup list, so the popup finds nothing below it and cannot borrow a
    // texture. Compare the popup over a popup, where both show the same one.
    EXPECT_NE(p->getBackground()->getTexture(), busy->getBackground()->getTexture());

    // Back goes to the popup, not the overlay beneath.
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_FALSE(onScene(p));
    EXPECT_TRUE(onScene(busy));
    EXPECT_TRUE(busyHidden.empty());
    EXPECT_EQ(tapScreen(), none);
    // The second Back reaches the overlay, which is cancellable and closes with false, the cancel
    // result. The first one must have left busyHidden empty.
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_EQ(busyHidden, (std::vector<bool>{false}));
    busy->release();
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, OverlayHiddenFirstUnderAPopupLeavesTheScreenBlocked) {
    LoadingOverlay* busy = LoadingOverlay::create(false);
    busy->retain();
    showAndSettle(busy);
    std::vector<std::string> log;
    Popup* p = textPopup(&log, "p");
    showAndSettle(p);
    // "Hide the overlay, show an error popup" done the other way round: the screen stays blocked.
    busy->hide(true, false);
    settle();
    busy->release();
    EXPECT_EQ(tapScreen(), none);
    EXPECT_EQ(tapKey(Key::KEY_KP_ENTER), none);
    EXPECT_EQ(log.back(), "p hidden ok");
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, OverlayKeys) {
    struct Case {
        bool cancellable;
        Key key;
        bool closes;
    };
    // Back on a cancellable overlay is the single row that closes. Enter does not close either
    // kind, since an overlay has no OK to stand for.
    const Case cases[] = {
        {false, Key::KEY_BACK, false}, {false, Key::KEY_KP_ENTER, false}, {true, Key::KEY_KP_ENTER, false},
        {true, Key::KEY_BACK, true},   {true, Key::KEY_ENTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cancellable) + " key " + std::to_string(int(c.key)));
        LoadingOverlay* busy = LoadingOverlay::create(c.cancellable);
        busy->retain();
        std::vector<bool> hidden;
        busy->onHidden = [&hidden](bool ok) { hidden.push_back(ok); };
        showAndSettle(busy);
        EXPECT_EQ(tapKey(c.key), none);  // swallowed either way
        EXPECT_EQ(onScene(busy), !c.closes);
        if (c.closes) {
            EXPECT_EQ(hidden, (std::vector<bool>{false}));
        } else {
            EXPECT_TRUE(hidden.empty());
            // The owner's own close.
            EXPECT_TRUE(busy->hide(true, false));
            settle();
            EXPECT_EQ(hidden, (std::vector<bool>{true}));
        }
        EXPECT_FALSE(onScene(busy));
        busy->release();
        EXPECT_EQ(tapScreen(), screenTouch);
    }
}

TEST_F(PopupStack, OverlayWithoutBackgroundStillBlocksTouches) {
    LoadingOverlay* busy = LoadingOverlay::createWithoutBg(false);
    ASSERT_NE(busy, nullptr);
    // No reference is taken here, so the pointer is good while the overlay is on the scene. The
    // test does not use it again after the hide below.
    showAndSettle(busy);
    EXPECT_FALSE(busy->getBackground()->isVisible());
    EXPECT_EQ(busy->getFigure()->getOpacity(), 255);
    EXPECT_EQ(tapScreen(), none);
    busy->hide(true, true);
    settle();
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, OverlayFigureHopsThroughTheKeyframes) {
    LoadingOverlay* busy = LoadingOverlay::create(false);
    busy->show(nullptr);
    const Vec2 start = busy->getFigure()->getPosition();
    const Vec2 shadowStart = busy->getShadow()->getPosition();
    EXPECT_EQ(start, Vec2(360, 640));
    EXPECT_EQ(shadowStart, Vec2(360, 575));
    EXPECT_EQ(busy->getFigure()->getLocalZOrder(), 2);
    EXPECT_EQ(busy->getShadow()->getLocalZOrder(), 1);
    EXPECT_FALSE(busy->getContent()->isVisible());
    // Sampled once per 1/24 s frame over two cycles: the poses are the table's rows in order,
    // 30 frames to a cycle, from some starting row.
    struct Pose {
        // y and sy are the figure's height and vertical scale, x and sx the shadow's position and
        // horizontal scale. The other four values stay constant and are checked as each sample is
        // taken.
        float y, sy, x, sx;
    };
    std::vector<Pose> poses;
    harness.step(2, 1.f / 24.f);  // the first step starts with the show, between frames
    for (int i = 0; i < 60; ++i) {
        harness.step(1, 1.f / 24.f);
        poses.push_back({busy->getFigure()->getPositionY(), busy->getFigure()->getScaleY(),
                         busy->getShadow()->getPositionX(), busy->getShadow()->getScaleX()});
        EXPECT_EQ(busy->getFigure()->getPositionX(), start.x);
        EXPECT_EQ(busy->getFigure()->getScaleX(), 1.f);
        EXPECT_EQ(busy->getShadow()->getPositionY(), shadowStart.y);
        EXPECT_EQ(busy->getShadow()->getScaleY(), 1.f);
    }
    int matched = -1;
    // The row at which sampling begins is not known, so every start from 0 to 29 is tried and one
    // must fit all 60 samples. With offset 12, sample 20 is compared with row (20 + 12) % 30 = 2.
    // If none fits, matched stays -1.
    for (int offset = 0; offset < 30 && matched < 0; ++offset) {
        bool all = true;
        for (int i = 0; i < 60 && all; ++i) {
            const LoadingOverlay::Keyframe& k = LoadingOverlay::kKeyframes[(i + offset) % 30];
            // The drop is subtracted, so a negative one lifts the figure: row 12 has -22.8, which
            // puts it at 640 + 22.8 = 662.8. Positions and scales are compared with small
            // tolerances because they are floats.
            all = std::abs(poses[i].y - (start.y - k.drop)) < 1e-3 &&
                  std::abs(poses[i].sy - k.heightScale) < 1e-4 &&
                  std::abs(poses[i].x - (shadowStart.x - k.shift)) < 1e-3 &&
                  std::abs(poses[i].sx - k.widthScale) < 1e-4;
        }
        if (all) matched = offset;
    }
    EXPECT_GE(matched, 0) << "the poses do not follow the keyframe table";

    // The highest point of the hop is row 12, the lowest squash row 22.
    EXPECT_FLOAT_EQ(LoadingOverlay::kKeyframes[12].drop, -22.8f);
    EXPECT_FLOAT_EQ(LoadingOverlay::kKeyframes[22].heightScale, 0.7695f);
    busy->hide(true, true);
    settle();
}

TEST_F(PopupStack, PopupCancelsTouchesAndReleasesHeldKeysBeneath) {
    // Two fingers with different ids are tracked separately, so the screen must get two "began"
    // events and later two "cancelled" ones.
    harness.touchDown(0, Vec2(40, 1200));
    harness.touchDown(3, Vec2(80, 1200));
    harness.keyPress(Key::KEY_LEFT_ARROW);
    harness.step();
    EXPECT_EQ(screen->take(), (Events{"began", "began", "press 23"}));
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
    p->show(nullptr);
    // Checked with no step after show(): the cancels and the key release are sent from within the
    // call, not in a later frame.
    EXPECT_EQ(screen->take(), (Events{"cancelled", "cancelled", "release 23"}));
    EXPECT_FALSE(harness.view()->isKeyHeld(Key::KEY_LEFT_ARROW));
    // The finger lifting later reaches nobody, and neither does the physical release.
    harness.touchUp(0, Vec2(40, 1200));
    harness.keyRelease(Key::KEY_LEFT_ARROW);
    settle();
    EXPECT_EQ(screen->take(), none);
}

TEST_F(PopupStack, BackDuringTheShowAnimationHidesRightAfterOnShown) {
    std::vector<std::string> log;
    Popup* p = textPopup(&log, "p");
    p->show(nullptr);
    harness.step(4);  // snapshot, clean-up, part of the show animation
    // Guards the timing. If the animation were already over after four frames, the Back below
    // would test an ordinary hide and the test would pass without proving anything.
    ASSERT_TRUE(p->isAnimating());
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"p shown", "p hidden cancel"}));
    EXPECT_FALSE(onScene(p));
}

TEST_F(PopupStack, HideQueuedBehindTheShowAnimationRunsOnceWithTheLastArguments) {
    std::vector<std::string> log;
    Popup* p = textPopup(&log, "p");
    p->show(nullptr);
    harness.step(4);
    // hide() returns false when it does not start at once, which here means that the request is
    // stored. During a hide animation false means that it was dropped, as the next test shows.
    EXPECT_FALSE(p->hide(false, false));
    EXPECT_FALSE(p->hide(true, true));  // replaces the stored request
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"p shown", "p hidden ok"}));
}

TEST_F(PopupStack, SecondBackDuringTheHideAnimationIsDropped) {
    std::vector<std::string> log;
    Popup* p = textPopup(&log, "p");
    p->retain();
    showAndSettle(p);
    EXPECT_TRUE(p->hide(false, false));
    harness.step(3);
    EXPECT_FALSE(p->hide(true, false));
    // Waits longer than usual, so that a second hide queued by mistake would have time to run and
    // add "p hidden ok" to the log.
    settle(40);
    EXPECT_EQ(log, (std::vector<std::string>{"p shown", "p hidden cancel"}));
    EXPECT_FALSE(onScene(p));
    p->release();
}

TEST_F(PopupStack, OnWillHideFalseKeepsThePopupAndSwallowsTheKey) {
    Popup* p = keep(Popup::createWithText("x", "y", PopupButtons::OK_CANCEL));
    std::vector<bool> asked;
    bool allow = false;
    // Captures by reference, so the test can change the answer between two keys by setting allow.
    // The argument is the result the hide would have: false for Back, true for Enter.
    p->onWillHide = [&](bool ok) {
        asked.push_back(ok);
        return allow;
    };
    showAndSettle(p);
    EXPECT_EQ(tapKey(Key::KEY_BACK), none);
    EXPECT_EQ(tapKey(Key::KEY_KP_ENTER), none);
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_TRUE(onScene(p));
    // A refused hide must not leave the popup in an animating state, or the later Enter, which is
    // allowed, would be stored or dropped instead of closing it.
    EXPECT_FALSE(p->isAnimating());
    EXPECT_EQ(tapScreen(), none);
    allow = true;
    EXPECT_EQ(tapKey(Key::KEY_KP_ENTER), none);
    EXPECT_FALSE(onScene(p));
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, ShowRetriesUntilTheSlidingSceneIsRunning) {
    Scene* next = Scene::create();
    next->addChild(Screen::create());
    harness.director()->replaceScene(TransitionSlideInR::create(0.2f, next));
    harness.step();  // the slide starts: the new scene has entered but is not the running one
    ASSERT_TRUE(next->isRunning());
    ASSERT_NE(harness.director()->getRunningScene(), next);
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
    p->show(next);
    int frames = 0;
    // The limit of 60 frames ends the loop when the popup is never added. The assertion on its
    // parent then fails instead of the test hanging.
    while (!p->getParent() && frames < 60) {
        EXPECT_TRUE(harness.director()->isInTransition() || harness.director()->getRunningScene() == next);
        harness.step();
        ++frames;
    }
    ASSERT_EQ(p->getParent(), next);
    EXPECT_EQ(harness.director()->getRunningScene(), next);
    EXPECT_FALSE(harness.director()->isInTransition());
    EXPECT_EQ(p->getLocalZOrder(), 1);
    // Added in the first frame after the slide ended, not later.
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 15);
}

TEST_F(PopupStack, ShowWithAParentThatNeverRunsIsNeverShown) {
    Scene* other = Scene::create();
    // The scene is not run, so nothing else holds it across the frames below. This reference keeps
    // it valid until the release at the end.
    other->retain();
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
    p->show(other);
    settle();
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_TRUE(Popup::getPopups().empty());
    other->release();  // drops the retry, and with it the popup
}

TEST_F(PopupStack, ShowWithNothingRunningLogsAndDoesNothing) {
    harness.director()->end();
    // The running scene is gone after this step, which the assertion confirms before show() is
    // tried.
    harness.step();
    ASSERT_EQ(harness.director()->getRunningScene(), nullptr);
    testing_support::CapturedLog log;
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
    p->show(nullptr);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Popup::show: no running scene"));
}

// A popup that tells when it is freed.
class TrackedPopup : public Popup {
public:
    // Hands the reference from new to the autorelease pool, so the popup lives on only while
    // something else retains it. That makes the flag a true sign that the last holder has let go.
    // The flag must outlive the popup, because the destructor writes to it.
    static TrackedPopup* create(bool* freed) {
        auto* p = new TrackedPopup();
        p->_freed = freed;
        p->_contentKind = PopupContentKind::TEXT;
        p->init();
        p->autorelease();
        return p;
    }
    ~TrackedPopup() override { *_freed = true; }

private:
    bool* _freed = nullptr;
};

TEST_F(PopupStack, SnapshotOutlivesAnImmediateHide) {
    bool freed = false;
    TrackedPopup* p = TrackedPopup::create(&freed);
    p->show(nullptr);
    ASSERT_TRUE(p->isSnapshotPending());
    // Hides in the same frame as the show, before the snapshot has been drawn. The queued drawing
    // must still have a live popup to work with, and afterwards the popup must be freed and not
    // leaked.
    EXPECT_TRUE(p->hide(true, true));
    harness.step();  // the render pass runs the command
    settle();
    EXPECT_TRUE(freed);
    EXPECT_EQ(tapScreen(), screenTouch);
}

TEST_F(PopupStack, SnapshotOutlivesTheSceneReplacedInTheSameFrame) {
    bool freed = false;
    TrackedPopup* p = TrackedPopup::create(&freed);
    p->show(nullptr);
    Scene* next = Scene::create();
    next->addChild(Screen::create());
    harness.director()->replaceScene(next);
    harness.step();  // the old scene goes at the switch, before the pass runs the command
    // The scene that held the popup has gone, yet the popup is alive after the frame that draws
    // the snapshot. It is freed during the frames that follow.
    EXPECT_FALSE(freed);
    settle();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(Popup::getPopups().empty());
}

TEST_F(PopupStack, SnapshotDrawsTheScreenLayerChildrenIntoTwoSmallTextures) {
    auto* rec = new RecordingRenderer();
    // The recorder must be in place before show(), so that the snapshot and its blurred copy are
    // both recorded in the next frame.
    harness.director()->setRenderer(rec);
    Sprite* hidden = Sprite::createWithSpriteFrameName("ani_shadow.png");
    hidden->setVisible(false);
    // Becomes the screen's second child, after the rabbit. Being invisible it must be left out,
    // which is why exactly one drawn node is expected in the snapshot.
    screen->addChild(hidden);
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK);
    p->show(nullptr);
    ASSERT_TRUE(p->isSnapshotPending());
    harness.step();
    // The snapshot, then the blurred copy.
    std::vector<RecordingRenderer::Target> targets;
    for (const RecordingRenderer::Target& t : rec->getTargets())
        if (t.renderTexture) targets.push_back(t);
    ASSERT_EQ(targets.size(), 2u);
    const RecordingRenderer::Target& snap = targets[0];
    const RecordingRenderer::Target& blurred = targets[1];
    EXPECT_TRUE(snap.cleared);
    EXPECT_FLOAT_EQ(snap.clearColor.r, 30 / 255.f);  // the screen layer's colour, opaque
    EXPECT_FLOAT_EQ(snap.clearColor.g, 120 / 255.f);
    EXPECT_FLOAT_EQ(snap.clearColor.b, 200 / 255.f);
    EXPECT_FLOAT_EQ(snap.clearColor.a, 1.f);
    ASSERT_EQ(snap.drawnNodes.size(), 1u);  // the visible sprite; not the layer, not the popup
    EXPECT_EQ(snap.drawnNodes[0], screen->getChildren()[0]);
    EXPECT_TRUE(blurred.cleared);
    EXPECT_EQ(blurred.clearColor.a, 1.f);
    EXPECT_EQ(blurred.clearColor.r, 0.f);
    ASSERT_EQ(blurred.drawnNodes.size(), 1u);
    // The background shows the blurred texture's left 72 x 128, scaled over the screen.
    Sprite* bg = p->getBackground();
    EXPECT_EQ(bg->getTexture(), blurred.renderTexture->getTexture());
    EXPECT_EQ(bg->getTextureRect().size, Size(72, 128));
    // The scale brings the small picture back to the design size: 72 x 10 = 720 and 128 x 10 =
    // 1280. Placed at the centre, (360, 640), it covers the screen exactly. A change to the
    // texture size needs a matching change here.
    EXPECT_FLOAT_EQ(bg->getScale(), 10.f);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 640));
    // The content waits for the clean-up in the next frame.
    EXPECT_TRUE(p->isSnapshotPending());
    EXPECT_EQ(bg->getParent(), nullptr);
    harness.step();
    EXPECT_FALSE(p->isSnapshotPending());
    EXPECT_EQ(bg->getParent(), p);
    EXPECT_TRUE(p->isAnimating());
}

}  // namespace
