/*
 * These tests launch the app through AppDelegate or appInit on a test harness and follow it
 * through its first frames, its trips to the background and its native entry points. Launching
 * only prepares things: the first scene and the game service client appear once a frame has been
 * stepped, so most cases launch, step and then check. Captured log lines, a local game service and
 * a fake Java side stand in for what a device would show. The director, the file utilities and the
 * service are reached through shared instances, so hooks and callbacks placed on them are removed
 * where a test would otherwise leave them behind.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "Classes/AppActivityNatives.h"
#include "Classes/AppDelegate.h"
#include "Classes/AppInit.h"
#include "Classes/GameScene.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/UserData.h"
#include "engine/Director.h"
#include "engine/RenderMode.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/base/FileUtils.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/LocalService.h"
#include "tests/support/SaveFailedPopups.h"
#include "tests/support/TempDir.h"

using engine::Size;
using engine::test::Harness;
using testing_support::CapturedLog;

// The width is normally 720 and the height follows the frame: 1944 / 1080 * 720 = 1296. The last
// row turns this round: the height is held at 1559 and the width becomes 1559 * 828 / 1792 =
// 720.3, expected as 721, so it is rounded up.
TEST(AppDelegate, LaunchSetsTheDesignSizeByScreenStyle) {
    struct Case {
        float w, h;
        float designW, designH;
    } cases[] = {
        {1080, 1920, 720, 1280}, {1080, 2160, 720, 1440}, {1080, 1944, 720, 1296},
        {1125, 2436, 720, 1559}, {828, 1792, 721, 1559},  // notched whatever the aspect; the width follows
                                                          // the frame
    };
    for (const Case& c : cases) {
        // A zero design size leaves the choice to the launch. Harness and delegate are new for
        // each row, so no size carries over from the row before.
        Harness h(Size(c.w, c.h), Size::kZero);
        AppDelegate app;
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        Size visible = h.director()->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, c.designW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(visible.height, c.designH) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(h.director()->getAnimationInterval(), 1.0 / 60);
    }
}

// The launch only hands the scene over; there is no running scene until the first step has ended.
// Code that runs during the launch therefore cannot count on one.
TEST(AppDelegate, FirstSceneRunsAtTheEndOfFrameOne) {
    Harness h(Size(1080, 1920), Size::kZero);
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(h.director()->getRunningScene(), nullptr);
    h.step();
    ASSERT_NE(h.director()->getRunningScene(), nullptr);
    EXPECT_TRUE(h.director()->getRunningScene()->isRunning());
}

// There is no harness here, as it would bring a view of its own and the branch that creates one
// would not be reached.
TEST(AppDelegate, CreatesTheViewWhenNoneExists) {
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    ASSERT_NE(engine::Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getTitle(), "Pulo");
    // With no harness to tidy up, the test itself has to destroy the director and the view it
    // created.
    engine::Director::destroyInstance();
}

// Each hook logs two lines, the first being the assert about the scene, which is why indexes 0 and
// 2 are checked. The assert does not cut the hook short: the animation is still stopped and
// started.
TEST(AppDelegate, LifecycleHooksWithoutARunningScene) {
    Harness h;
    AppDelegate app;
    CapturedLog log;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(h.director()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(h.director()->isAnimating());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Assert failed: running scene is null");
    EXPECT_EQ(lines[2], "Assert failed: running scene is null");
}

// The counterpart with a scene: the same hooks log nothing, and the scene still counts as running
// after the round trip.
TEST(AppDelegate, BackgroundStopsOnlyTheAnimation) {
    Harness h;
    AppDelegate app;
    app.applicationDidFinishLaunching();
    h.step(2);
    // The capture starts after the launch, so lines logged while starting do not count against the
    // empty log expected below.
    CapturedLog log;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(h.director()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(h.director()->isAnimating());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(h.director()->getRunningScene()->isRunning());
}

// Popups are added to the scene after the play screen, which stays its first GameScene child.
TEST(AppDelegate, BackgroundPausesThePlayScreenUnderAPopupAndForegroundResumesIt) {
    // The hooks have to find the play screen although a popup lies above it in the same scene. The
    // play clock counts its pauses, so what is checked is one more pause in the background and one
    // fewer on return.
    testing_support::TempDir dir;
    Harness h;
    AppDelegate app;
    MyResources::getInstance();
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "15_owl");
    ASSERT_NE(image, nullptr);
    engine::Scene* scene = GameScene::createScene("animals", "15_owl", "Owl", image);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(h.runScene(scene));
    auto* game = h.findByType<GameScene>();
    ASSERT_NE(game, nullptr);
    Popup* popup = Popup::createWithText("text", "title", PopupButtons::OK);
    ASSERT_NE(popup, nullptr);
    popup->show(scene);
    h.step(30);
    // The count is taken with the popup already up, since a popup may hold a pause of its own. If
    // it stood at 1, the background would make it 2 and the return 1 again, leaving the clock
    // paused for the popup.
    int before = game->getPlayClock().pauseCount();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(h.director()->isAnimating());
    EXPECT_EQ(game->getPlayClock().pauseCount(), before + 1);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(h.director()->isAnimating());
    EXPECT_EQ(game->getPlayClock().pauseCount(), before);
}

// Follows the client from appInit to the first frame. The create count is still 0 after the launch
// and 1 after one step, so code that runs before that frame finds no client.
TEST(AppInit, CreatesTheGameServiceClientInTheFirstFrame) {
    Harness h(Size(1080, 1920), Size::kZero);
    auto& service = gpg::LocalService::get();
    CapturedLog log;
    appInit(nullptr, nullptr);
    ASSERT_NE(engine::Application::getInstance(), nullptr);
    EXPECT_TRUE(engine::Application::getInstance()->applicationDidFinishLaunching());
    EXPECT_EQ(service.createCount(), 0);
    h.step();
    EXPECT_EQ(service.createCount(), 1);
    ASSERT_NE(GooglePlayGame::getInstance()->_gpg.get(), nullptr);
    // The stored client must be the very one the service made, not merely some client.
    EXPECT_EQ(GooglePlayGame::getInstance()->_gpg.get(), service.currentClient());
    ASSERT_EQ(service.builds().size(), 1u);
    auto b = service.builds()[0];
    EXPECT_TRUE(b.logging && b.onStarted && b.onFinished && b.snapshots);
    EXPECT_EQ(b.logLevel, gpg::LogLevel::VERBOSE);
    EXPECT_EQ(service.jniOnLoadCount(), 1);
    EXPECT_TRUE(log.contains("google play game init"));
    char expected[64];
    // The expected text is formatted from the stored pointer with the same %p, because its value
    // differs from run to run.
    std::snprintf(expected, sizeof expected, "GameServices g=%p",
                  static_cast<void*>(GooglePlayGame::getInstance()->_gpg.get()));
    EXPECT_TRUE(log.contains(expected));
    EXPECT_NE(h.director()->getRunningScene(), nullptr);
}

// When the service yields no client, the start carries on: a null pointer is stored and the usual
// line is logged with it.
TEST(AppInit, NoClientIsLoggedAndStored) {
    Harness h;
    gpg::LocalService::get().setCreateFails(true);
    CapturedLog log;
    appInit(nullptr, nullptr);
    h.step();
    EXPECT_EQ(GooglePlayGame::getInstance()->_gpg.get(), nullptr);
    char expected[64];
    // How %p prints a null pointer is up to the C library, so the expected text is made by the
    // same kind of call instead of being written out.
    std::snprintf(expected, sizeof expected, "GameServices g=%p", static_cast<void*>(nullptr));
    EXPECT_TRUE(log.contains(expected));
}

// Each callback works in two halves: one logs at once on the service's thread, the other waits for
// the main thread's next pass. That is why both "Sign in/out" lines come before both
// "onAuthAction" lines, rather than alternating.
TEST(AppInitThreads, AuthCallbacksLogOnTheServiceThreadAndHopToMain) {
    Harness h;
    auto& service = gpg::LocalService::get();
    // The service has to know which thread is the main one before the violation count below can
    // mean anything.
    service.registerMainThread();
    appInit(nullptr, nullptr);
    h.step();
    CapturedLog log;
    service.fireAuthActionStarted(gpg::AuthOperation::SIGN_IN);
    service.fireAuthActionFinished(gpg::AuthOperation::SIGN_IN, gpg::AuthStatus::ERROR_NOT_AUTHORIZED);
    // Both callbacks must have finished on the service's thread before the step. Otherwise the
    // step could run before their main-thread halves are queued, and the last two lines would be
    // missing.
    service.waitIdle();
    h.step();  // the main-thread halves run in this pass
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Sign in/out started", "Sign in/out finished with a result of -3",
                                        "GooglePlayGame::onAuthActionStarted: Signing In...",
                                        "GooglePlayGame::onAuthActionFinished: ERROR_NOT_AUTHORIZED"}));
    EXPECT_EQ(service.mainThreadViolations(), 0);
    service.shutdown();
}

// A mode counts as passed on only once the activity could take it. While the method is missing
// nothing is remembered, so the next frame tries again; after a success, frames with the same mode
// make no further call.
TEST(AppInit, RenderModeGoesToTheActivityAndIsRetriedWhileMissing) {
    Harness h;
    testing_support::FakeJava java;
    appInit(nullptr, nullptr);
    h.step();
    h.director()->renderPaused = true;
    h.step(2);  // no setRenderMode yet: nothing remembered
    EXPECT_FALSE(engine::getLastRenderMode());
    // The signature "(J)V" takes a Java long and returns nothing, hence the int64_t in the checks
    // of the arguments.
    java.addActivity("setRenderMode", "(J)V");
    CapturedLog log;
    h.step();
    ASSERT_EQ(java.callsOf("setRenderMode").size(), 1u);
    EXPECT_EQ(std::get<int64_t>(java.callsOf("setRenderMode")[0].args[0]), 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"set_render_mode: 0 -> 1"});
    h.stepFollowingRenderMode(2);
    EXPECT_EQ(java.callsOf("setRenderMode").size(), 1u);  // only changes are passed on
    // Leaving the pause is a change as well, so it brings exactly one more call, this time with 0.
    h.director()->renderPaused = false;
    h.stepFollowingRenderMode();
    ASSERT_EQ(java.callsOf("setRenderMode").size(), 2u);
    EXPECT_EQ(std::get<int64_t>(java.callsOf("setRenderMode")[1].args[0]), 0);
}

// The two native entries differ in what they advance: nativeMainLoop runs the scheduler but leaves
// the frame count alone and sets the mode to 1, while nativeRender raises the count and sets the
// mode to 0.
TEST(FrameNatives, MainLoopRunsSchedulerOnlyFramesAndRenderRunsFullOnes) {
    Harness h;
    AppDelegate app;
    app.applicationDidFinishLaunching();
    h.step(2);
    unsigned int frames = h.director()->getTotalFrames();
    int passes = 0;
    // An interval of 0 asks for a call on every pass. The address of the counter serves as the
    // target key, under which the callback is removed again at the end.
    h.director()->getScheduler()->schedule([&passes](float) { ++passes; }, &passes, 0.f, false, "count");
    for (int i = 0; i < 3; ++i) {
        JNI_NAME(AppActivity, nativeMainLoop)(nullptr, nullptr);
        EXPECT_EQ(g_render_mode, 1);
    }
    EXPECT_EQ(h.director()->getTotalFrames(), frames);
    for (int i = 0; i < 3; ++i) {
        JNI_NAME(EngineRenderer, nativeRender)(nullptr, nullptr);
        EXPECT_EQ(g_render_mode, 0);
    }
    EXPECT_GT(h.director()->getTotalFrames(), frames);
    EXPECT_GE(passes, 4);  // armed in the first pass, then fires (frames with dt below epsilon skip)
    // The callback writes to a local variable, so it must be gone from the scheduler before the
    // test returns.
    h.director()->getScheduler()->unscheduleAllForTarget(&passes);
}

// The handle is compared only by its printed value, "0x1234". The request code 7 and the result
// code 8 differ so that swapped arguments would show.
TEST(FrameNatives, LifecycleForwardsOnLinuxTakeNullEnvAndOpaqueHandles) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): an opaque handle, never dereferenced
    auto* activity = reinterpret_cast<jobject>(uintptr_t{0x1234});
    JNI_NAME(AppActivity, nativeOnActivityCreated)(nullptr, nullptr, activity, nullptr);
    JNI_NAME(AppActivity, nativeOnActivityResult)(nullptr, nullptr, activity, 7, 8, nullptr);
    auto calls = gpg::LocalService::get().lifecycleCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "OnActivityCreated");
    EXPECT_EQ(calls[0].activity, "0x1234");
    EXPECT_EQ(calls[1].requestCode, 7);
    EXPECT_EQ(calls[1].resultCode, 8);
}

// The app tells the store's failed writes: once a scene runs, on it, with the "save_failed" popup.
TEST(AppDelegate, TheLaunchShowsAFailedWriteOnTheRunningScene) {
    testing_support::TempDir dir;
    Harness h(Size(1080, 1920), Size::kZero);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* files = engine::FileUtils::getInstance();
    // The hook returns an errno value to make a step fail and 0 to let it pass. Here only the
    // WRITE step fails, as on a full disk.
    files->setWriteStepHook([](engine::FileUtils::WriteStep step, const std::string&) {
        return step == engine::FileUtils::WriteStep::WRITE ? ENOSPC : 0;
    });
    UserData* u = UserData::getInstance();
    u->saveDataForPkg("animals", u->loadDataForPkg("animals"));  // no scene yet: nowhere to tell it
    h.step(2);
    ASSERT_NE(nullptr, h.director()->getRunningScene());
    u->saveDataForPkg("animals", u->loadDataForPkg("animals"));
    h.step(30);
    // Two saves have failed by now, but just one popup is expected: the failure from before the
    // first scene is not kept and shown later.
    EXPECT_EQ(1, testing_support::saveFailedPopups(h));
    // The file utilities are shared, so a hook left in place would fail writes beyond this test.
    files->setWriteStepHook(nullptr);
}

// Two name patterns count as leftovers: a file name followed by ".tmp-" and a suffix, and a hidden
// ".download-" name ending in a suffix. The finished files they belong to, animals.plist and
// items.json, must survive the same launch.
TEST(AppDelegate, LaunchRemovesTheTemporariesAKillLeft) {
    testing_support::TempDir dir;
    auto* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile("half", dir.file("animals.plist.tmp-q1W2e3")));
    ASSERT_TRUE(files->writeStringToFile("half", dir.file(".download-items.json.Zx9Yw8")));
    ASSERT_TRUE(files->writeStringToFile("<plist/>", dir.file("animals.plist")));
    ASSERT_TRUE(files->writeStringToFile("{}", dir.file("items.json")));
    // The files are put in place before the launch, because the launch is what removes them.
    Harness h(Size(1080, 1920), Size::kZero);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(files->isFileExist(dir.file("animals.plist.tmp-q1W2e3")));
    EXPECT_FALSE(files->isFileExist(dir.file(".download-items.json.Zx9Yw8")));
    EXPECT_TRUE(files->isFileExist(dir.file("animals.plist")));
    EXPECT_TRUE(files->isFileExist(dir.file("items.json")));
}

TEST(AppDelegate, AMissingOrEmptyAssetDirectoryIsNamedOnce) {
    testing_support::TempDir dir;
    testing_support::TempDir empty{false};
    auto* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(AppDelegate::checkAssets());
    // The first root exists but holds nothing, the second does not exist at all. Both must give
    // the same result and the same wording.
    for (const std::string& root : {empty.path(), empty.file("missing/")}) {
        files->setAssetRoot(root);
        // The log is new for each root, so the count of one line below covers that root alone.
        CapturedLog log;
        EXPECT_FALSE(AppDelegate::checkAssets()) << root;
        const std::string line = "no game assets in " + root + ": the directory is missing or empty";
        EXPECT_TRUE(log.contains(line)) << root;
        EXPECT_EQ(1u, log.lines().size()) << root;
    }
}
