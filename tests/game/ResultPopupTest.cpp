// The result popup over a real scene: rating message per board side, the clear-time text, the
// star and ray animations, the way back through the ad step, and the share picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/MyMenuItemSprite.h"
#include "Classes/MyResources.h"
#include "Classes/ResultPopup.h"
#include "desktop/DesktopPlatform.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "platform/JniHelper.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// A solved picture of a side: black cells on a white ground.
Image* pictureOfSide(int side) {
    // All bytes start at 255, opaque white. The loop blackens the diagonal and leaves alpha alone:
    // for side 10, cell 3 starts at byte (3 * 10 + 3) * 4 = 132.
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4, 255);
    for (int i = 0; i < side; ++i) {
        unsigned char* p = &rgba[(static_cast<size_t>(i) * side + i) * 4];
        p[0] = p[1] = p[2] = 0;
    }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), side, side, 8));
    // The caller gets no reference of its own and has to retain the picture to keep it beyond the
    // autorelease pool.
    image->autorelease();
    return image;
}

// Runs a plain dark scene for the popup to open over. Nothing advances by itself: a test acts,
// steps the harness by a number of frames and then looks at the popup, the log or the answers
// collected in hidden.
class ResultPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        Scene* scene = Scene::create();
        screen = LayerColor::create(Color4B(37, 41, 50, 255));
        scene->addChild(screen, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // running scene.
        ASSERT_TRUE(harness.runScene(scene));
    }

    // Expected texts come from the same string table as the popup's, so the tests do not depend on
    // the language in use.
    static std::string text(const std::string& key) { return MyResources::getInstance()->getString(key); }

    // Returns null after a non-fatal failure, because a fatal gtest assertion cannot be used in a
    // function that returns a value. Callers therefore assert on the result before using it.
    ResultPopup* showPopup(int side, int clearMs, const std::string& key = "10_cat") {
        ResultPopup* p = ResultPopup::create(key, "Cat", pictureOfSide(side), clearMs);
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        // Set before show() so that no answer is missed. The length of hidden tells how often the
        // callback ran, its entries what it was given.
        p->onHidden = [this](bool ok) { hidden.push_back(ok); };
        p->show(nullptr);
        return p;
    }
    // The OK item is the first item of the popup's menu, the share item the second.
    static Menu* menuOf(Popup* p) { return dynamic_cast<Menu*>(p->getContent()->getChildren().back()); }

    // Members are built in this order and destroyed in reverse, so the temporary directory exists
    // before the harness starts and outlives it.
    testing_support::TempDir dir;
    test::Harness harness;
    // Borrowed: the scene holds the layer as its child.
    LayerColor* screen = nullptr;
    std::vector<bool> hidden;
};

TEST_F(ResultPopupTest, RatingMessageForEveryRowOfTheTable) {
    struct Case {
        int side;
        int ms;
        int message;
    };
    // Each row has one step, and the upper bound of a rating belongs to it: 60000 ms for side 10,
    // 120000 for 15, 180000 for 20, 240000 for 25, 300000 for 30. So side 20 at 540000 ms, three
    // steps, gives message 3, and anything beyond four steps gives 5.
    const Case cases[] = {
        {10, 60000, 1},
        {10, 60001, 2},
        {10, 120000, 2},
        {10, 180000, 3},
        {10, 240000, 4},
        {10, 240001, 5},
        {15, 120000, 1},
        {15, 120001, 2},
        {15, 480000, 4},
        {15, 480001, 5},
        {20, 180000, 1},
        {20, 540000, 3},
        {20, 720001, 5},
        {25, 240000, 1},
        {25, 960000, 4},
        {25, 960001, 5},
        {30, 300000, 1},
        {30, 600000, 2},
        {30, 1200000, 4},
        {30, 1200001, 5},
        // Sides outside the table take its nearest row, never a read outside it.
        {5, 60000, 1},
        {5, 240001, 5},
        {35, 1200000, 4},
        {64, 1200001, 5},
    };
    for (const Case& c : cases) {
        ResultPopup* p = ResultPopup::create("k", "t", pictureOfSide(c.side), c.ms);
        ASSERT_NE(p, nullptr) << c.side;
        EXPECT_EQ(p->getBoardSize(), c.side);
        EXPECT_EQ(p->getRatingMessage(), text("clear_msg" + std::to_string(c.message)))
            << c.side << " " << c.ms;
    }
}

TEST_F(ResultPopupTest, ClearTimeTextComposesHoursMinutesAndSeconds) {
    const std::string head = text("clear_time") + ":";
    const std::string h = text("hr"), m = text("min"), s = text("sec");
    struct Case {
        int ms;
        std::string want;
    };
    // Milliseconds are cut off, not rounded (59999 gives 59 seconds), but a time under one second
    // still reads as 1. Parts that are zero are left out, so 3600000 shows the hour alone, while
    // 3723000 = 3600000 + 2 * 60000 + 3000 shows all three. Hours do not roll over into days:
    // 90000000 gives 25.
    const Case cases[] = {
        {0, head + " 1" + s},         {800, head + " 1" + s},
        {1000, head + " 1" + s},      {59999, head + " 59" + s},
        {60000, head + " 1" + m},     {61500, head + " 1" + m + " 1" + s},
        {3600000, head + " 1" + h},   {3723000, head + " 1" + h + " 2" + m + " 3" + s},
        {90000000, head + " 25" + h},
    };
    for (const Case& c : cases) {
        ResultPopup* p = ResultPopup::create("k", "t", pictureOfSide(10), c.ms);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getClearTimeText(), c.want) << c.ms;
    }
}

TEST_F(ResultPopupTest, NoPictureMakesNoPopup) {
    testing_support::CapturedLog log;
    EXPECT_EQ(ResultPopup::create("k", "t", nullptr, 1000), nullptr);
}

// Neither popup is shown and no frame is stepped, so these are the values create() leaves behind,
// before an animation has touched them.
TEST_F(ResultPopupTest, PictureTintAndRaysAsBuilt) {
    ResultPopup* plain = ResultPopup::create("10_cat", "Cat", pictureOfSide(10), 1000);
    ResultPopup* red = ResultPopup::create("30_20_communism", "Flag", pictureOfSide(30), 1000);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(red, nullptr);
    auto tintOf = [](ResultPopup* p) {
        // The picture is the only texture sprite in the popup that is not a sheet frame: find it
        // under the frame's colour layer.
        Node* frame = p->getRay(0)->getParent();
        for (Node* c : frame->getChildren())
            if (dynamic_cast<LayerColor*>(c) && !c->getChildren().empty()) {
                Sprite* picture = dynamic_cast<Sprite*>(c->getChildren().front());
                EXPECT_NE(picture, nullptr);
                // The picture is 150 wide whatever the board side: content 10 wide needs a scale
                // of 15, content 30 wide a scale of 5.
                EXPECT_FLOAT_EQ(picture->getScale() * picture->getContentSize().width, 150.f);
                return picture ? picture->getColor() : Color3B::kWhite;
            }
        // White is neither of the expected tints, so a picture that is not found also fails the
        // comparisons below.
        return Color3B::kWhite;
    };
    EXPECT_EQ(tintOf(plain), Color3B(50, 50, 50));
    EXPECT_EQ(tintOf(red), Color3B(204, 0, 0));
    for (int i = 0; i < 6; ++i) {
        // Six rays at 60 degree steps, 0 to 300, share out the full circle evenly.
        EXPECT_FLOAT_EQ(plain->getRay(i)->getRotation(), 60.f * i);
        EXPECT_EQ(plain->getRay(i)->getLocalZOrder(), -1);
    }
    // At scale 0 the stars cannot be seen until their animation makes them grow.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(plain->getStar(i)->getScale(), 0.f);
}

TEST_F(ResultPopupTest, StarsPopInOneAfterAnotherAndRaysTurn) {
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    harness.step(1);
    // Star i starts after 0.25 x (i + 1) s and takes 0.25 s.
    harness.step(27);  // 0.47 s
    // After 28 frames of 1/60 s, star 0 is about 0.22 s into its 0.25 s, while star 1 is not due
    // before 0.5 s.
    EXPECT_GT(p->getStar(0)->getScale(), 0.f);
    EXPECT_FLOAT_EQ(p->getStar(1)->getScale(), 0.f);
    EXPECT_FLOAT_EQ(p->getStar(2)->getScale(), 0.f);
    harness.step(40);  // 1.13 s
    // The last star starts at 0.75 s and is done at 1 s, so after 68 frames all three have full
    // size.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p->getStar(i)->getScale(), 1.f) << i;
    // 10 degrees every 0.1 s, forever.
    const float turned = p->getRay(0)->getRotation();
    // 68 frames are 11.3 steps of 6 frames, about 113 degrees. The tolerance is one whole step,
    // since the rotation may advance in jumps or smoothly.
    EXPECT_NEAR(turned, 10.f * 68 / 6.f, 10.f);
    // The rays turn together and keep the spacing they were built with: ray 3 began 180 degrees
    // ahead of ray 0.
    EXPECT_NEAR(p->getRay(3)->getRotation() - turned, 180.f, 0.01f);
}

TEST_F(ResultPopupTest, OkDuringTheOpeningRunsTheAdStepOnceThenTheCallbackAFrameLater) {
    testing_support::CapturedLog log;
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    // Steps just far enough for the opening to have begun. Stepping a fixed larger number could
    // run past it, and hide() would no longer meet a running animation.
    for (int i = 0; i < 10 && !p->isAnimating(); ++i) harness.step();
    ASSERT_TRUE(p->isAnimating());
    EXPECT_FALSE(p->hide(true, false));  // queued behind the opening
    // The frame limit turns a callback that never comes into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 60 && hidden.empty(); ++i) harness.step();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0]);
    int nothing = 0;
    // Compares whole lines, and each match adds 1, so a repeated ad step would show up as 2.
    for (const std::string& l : log.lines()) nothing += l == "Ad: Nothing to show!";
    EXPECT_EQ(nothing, 1);
    EXPECT_TRUE(Popup::getPopups().empty());
    // The one-shot listener is gone: a later event runs nothing.
    harness.director()->getEventDispatcher()->dispatchCustomEvent(ResultPopup::kAdsDismissed);
    harness.step(3);
    EXPECT_EQ(hidden.size(), 1u);
}

TEST_F(ResultPopupTest, TheBackKeyClosesItAsCancel) {
    ResultPopup* p = showPopup(15, 30000);
    ASSERT_NE(p, nullptr);
    // Half a second lets the opening finish, so the key meets a popup at rest, unlike the queued
    // hide() in the test before.
    harness.step(30);
    ASSERT_FALSE(p->isAnimating());
    harness.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    for (int i = 0; i < 60 && hidden.empty(); ++i) harness.step();
    ASSERT_EQ(hidden.size(), 1u);
    // Cancel reaches the callback as false, where OK gives true.
    EXPECT_FALSE(hidden[0]);
}

TEST_F(ResultPopupTest, ShareHandsThePictureToTheJavaSideOnTheNextFrame) {
    testing_support::FakeJava java;
    // The signature is part of the registration: two strings, the path and the caption, and no
    // return value.
    java.addUtils("shareImg", "(Ljava/lang/String;Ljava/lang/String;)V");
    testing_support::CapturedLog log;
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    harness.step(30);
    ASSERT_NE(p->getShareButton(), nullptr);
    // Taken before the share so that the checks below compare against this count and not against
    // an assumed zero.
    const int holds = harness.director()->getDrawingHolds();
    p->getShareButton()->activate();
    EXPECT_TRUE(java.callsOf("shareImg").empty());  // after the render pass only
    // That pass is drawn even over a paused screen.
    EXPECT_EQ(holds + 1, harness.director()->getDrawingHolds());
    harness.step(2);
    // The count is back at its old value, so the hold taken for the share was given up again.
    EXPECT_EQ(holds, harness.director()->getDrawingHolds());
    std::vector<testing_support::FakeJava::Call> calls = java.callsOf("shareImg");
    ASSERT_EQ(calls.size(), 1u);
    const std::string path = FileUtils::getInstance()->getWritablePath() + "pulo_share.png";
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), path);
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), ResultPopup::shareCaption());
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for the prefix.
    EXPECT_EQ(ResultPopup::shareCaption().rfind(text("app_name") + " - http", 0), 0u);
    EXPECT_TRUE(log.contains("save success: " + path + " (720.000000, 1280.000000)"));
    // The popup stays open and can share again.
    EXPECT_EQ(Popup::getPopups().size(), 1u);
    // A second share shows that the first one left no state behind that blocks the button.
    p->getShareButton()->activate();
    harness.step(2);
    EXPECT_EQ(java.callsOf("shareImg").size(), 2u);
}

// The desktop has no share sheet: it saves the picture and says where, in the player's language.
TEST_F(ResultPopupTest, ShareOnTheDesktopSaysWhereThePictureWasSaved) {
    desktop::PlatformConfig config;
    // Uses the test's own writable directory, so the platform works on the same place the popup
    // writes its picture to.
    config.writableDir = FileUtils::getInstance()->getWritablePath();
    desktop::installPlatform(config);
    // Headless, the render pass draws no picture: one stands in its place.
    FileUtils::getInstance()->writeStringToFile("picture", config.writableDir + "pulo_share.png");
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    harness.step(30);
    p->getShareButton()->activate();
    harness.step(2);
    const std::string saved = desktop::DesktopJava::sharedDir() + "pulo_share.png";
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(saved));
    // The result popup stays open and the message opens as a second popup on top of it, at the
    // back of the list.
    ASSERT_EQ(Popup::getPopups().size(), 2u);
    std::string want = text("shared_to");
    // The 6 is the length of "{path}". If the string lacks the placeholder, find() returns npos
    // and replace() throws.
    want.replace(want.find("{path}"), 6, saved);
    bool said = false;
    for (engine::Label* l : harness.findAllByType<engine::Label>(Popup::getPopups().back()))
        said = said || l->getString() == want;
    EXPECT_TRUE(said);
    // The registry outlives this test, and the next one relies on shareImg not being registered.
    platform::JniHelper::clearRegistry();
}

TEST_F(ResultPopupTest, ShareWithoutTheJavaMethodDoesNothing) {
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    harness.step(30);
    p->getShareButton()->activate();
    harness.step(2);
    // Without the method no message popup appears either: the result popup is still the single
    // one.
    EXPECT_EQ(Popup::getPopups().size(), 1u);
}

// Stands outside the fixture because the GL context has to exist before the harness, and the
// harness needs a frame size that matches it.
TEST(ResultPopupGL, TheSharePictureIsTheWholeScreenWithThePopup) {
    testing_support::OffscreenGL gl(180, 320);
    PULO_REQUIRE_GL(gl);
    testing_support::TempDir dir;
    test::Harness harness(Size(180, 320), Size(720, 1280));
    MyResources::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(37, 41, 50, 255)), 0);
    ASSERT_TRUE(harness.runScene(scene));
    testing_support::FakeJava java;
    java.addUtils("shareImg", "(Ljava/lang/String;Ljava/lang/String;)V");
    ResultPopup* p = ResultPopup::create("10_cat", "Cat", pictureOfSide(10), 30000);
    ASSERT_NE(p, nullptr);
    p->show(nullptr);
    harness.step(40);
    p->getShareButton()->activate();
    harness.step(2);
    ASSERT_EQ(java.callsOf("shareImg").size(), 1u);
    Image saved;
    ASSERT_TRUE(saved.initWithImageFile(dir.file("pulo_share.png")));
    // The picture follows the harness's second size, 720 x 1280, not the 180 x 320 frame it is
    // drawn with.
    EXPECT_EQ(saved.getWidth(), 720);
    EXPECT_EQ(saved.getHeight(), 1280);
    // The centre shows the popup's light picture background, not the dark screen.
    const unsigned char* centre = saved.getData() + (static_cast<size_t>(1280 / 2 - 200) * 720 + 360) * 4;
    // The dark screen adds up to 37 + 41 + 50 = 128, far below the limit of 360.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 120);
}

// ---- hold buttons ----

TEST_F(ResultPopupTest, HoldButtonReportsPressAndReleaseAsTheTouchComesAndGoes) {
    std::vector<std::string> events;
    Sprite* normal = Sprite::createWithSpriteFrameName("button_check.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("button_check_pressed.png");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);
    MyMenuItemSprite* item = MyMenuItemSprite::create(
        normal, pressed, [&](Ref* s) { events.push_back(s ? "down" : "down?"); },
        [&](Ref* s) { events.push_back(s ? "up" : "up?"); });
    ASSERT_NE(item, nullptr);
    item->setPosition(Vec2(200, 200));
    Menu* menu = Menu::create(item);
    screen->addChild(menu);
    harness.step();

    const Size sz = item->getContentSize();
    harness.touchDown(0, Vec2(200, 200));
    harness.step();
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressed->isVisible());
    // The touch began at the item's position, so a full width to the right lands beyond its edge.
    harness.touchMove(0, Vec2(200 + sz.width, 200));  // off the item
    harness.step();
    harness.touchMove(0, Vec2(201, 200));  // back on it
    harness.step();
    harness.touchUp(0, Vec2(201, 200));
    harness.step();
    // Leaving the item counts as a release and coming back as a new press, so one touch gives two
    // pairs.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "down", "up"}));
    EXPECT_FALSE(item->isSelected());
}

}  // namespace

// Whichever way they have turned, the rays stay on the popup's body panel: over neither the
// title band nor the blurred screen.
TEST_F(ResultPopupTest, TheRaysStayInsideTheBodyPanelAtEveryAngle) {
    ResultPopup* p = showPopup(10, 30000);
    ASSERT_NE(p, nullptr);
    // The opening has to be over, because the panel's corners are read once below and must not
    // move afterwards.
    harness.step(30);
    Node* content = p->getRay(0)->getParent()->getParent();  // ray -> frame -> the popup's content node
    Node* body = content->getParent();
    const engine::Vec2 low = body->convertToWorldSpace(engine::Vec2::kZero);
    const engine::Vec2 high =
        body->convertToWorldSpace(engine::Vec2(body->getContentSize().width, body->getContentSize().height));
    for (int i = 0; i < 6; ++i) {
        Node* ray = p->getRay(i);
        const engine::Size s = ray->getContentSize();
        // 72 angles for four corners of six rays. No frame is stepped in between, so the running
        // turn animation cannot change the angle just set.
        for (int angle = 0; angle < 360; angle += 5) {
            ray->setRotation(static_cast<float>(angle));
            for (const engine::Vec2& corner : {engine::Vec2(0, 0), engine::Vec2(s.width, 0),
                                               engine::Vec2(0, s.height), engine::Vec2(s.width, s.height)}) {
                const engine::Vec2 w = ray->convertToWorldSpace(corner);
                // The half unit on each side allows for float rounding in the transforms.
                EXPECT_TRUE(w.x >= low.x - 0.5f && w.x <= high.x + 0.5f && w.y >= low.y - 0.5f &&
                            w.y <= high.y + 0.5f)
                    << "ray " << i << " at " << angle << ": " << w.x << "," << w.y;
            }
        }
    }
}
