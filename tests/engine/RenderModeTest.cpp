/*
 * Checks how the engine moves between drawn frames and main-loop-only frames, driven by the
 * Director's renderPaused flag, drawing holds and requests for a drawn frame. The Harness plays
 * the Java side: it records each render mode call and can step either kind of frame.
 * stepFollowingRenderMode picks the kind from the mode last reported, so a change takes effect one
 * frame late, and the expected counts below allow for that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/RenderMode.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Transition.h"
#include "engine/base/Log.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Queues one custom command per drawn frame.
class CommandScene : public Scene {
public:
    static CommandScene* create() { return createWith<CommandScene>(); }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        // The count goes up when the renderer runs the command, not when it is queued. The
        // renderer is handed a pointer, so the command is a member that outlives this call.
        _command.func = [this] { ++executed; };
        renderer->addCommand(&_command);
    }
    int executed = 0;

private:
    CustomCommand _command;
};

struct RenderModeFixture : ::testing::Test {
    Harness h;
    Director* d = Director::getInstance();
    std::vector<std::string> lines;
    void SetUp() override {
        setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    // Members are destroyed in reverse order, so lines is gone before h shuts down; the sink that
    // writes to it has to be removed by then.
    void TearDown() override { setLogSink(nullptr); }
};

}  // namespace

TEST_F(RenderModeFixture, MissingJavaMethodIsRetriedEveryFrameAndNothingIsRemembered) {
    d->renderPaused = true;
    h.step(3);
    // With no method to call, the mode is not recorded as sent, so each later frame tries again;
    // recording it would have suppressed the call once the method appears.
    EXPECT_FALSE(getLastRenderMode());
    EXPECT_TRUE(lines.empty());
    h.installRenderModeMethod();
    h.step();
    EXPECT_TRUE(getLastRenderMode());
    EXPECT_EQ((std::vector<int64_t>{1}), h.renderModeCalls());
    EXPECT_EQ((std::vector<std::string>{"set_render_mode: 0 -> 1"}), lines);
    h.step(3);  // unchanged: no further calls
    EXPECT_EQ(h.renderModeCalls().size(), 1u);
    d->renderPaused = false;
    h.step();
    EXPECT_EQ((std::vector<int64_t>{1, 0}), h.renderModeCalls());
    EXPECT_EQ(lines.back(), "set_render_mode: 1 -> 0");
}

TEST_F(RenderModeFixture, SchedulerOnlyFramesRunTheSchedulerButDrawNothing) {
    CommandScene* scene = CommandScene::create();
    ASSERT_TRUE(h.runScene(scene));
    int ticks = 0;
    int token = 0;
    // An interval of 0 ticks once a frame, so five main-loop frames give five ticks. token only
    // lends its address as the target.
    d->getScheduler()->schedule([&](float) { ++ticks; }, &token, 0.f, false, "t");
    h.step();
    int drawn = scene->executed;
    unsigned int frames = d->getTotalFrames();
    h.stepMainLoopOnly(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(scene->executed, drawn);
    EXPECT_EQ(d->getTotalFrames(), frames);
    h.step();
    EXPECT_EQ(scene->executed, drawn + 1);
    EXPECT_EQ(d->getTotalFrames(), frames + 1);
}

TEST_F(RenderModeFixture, QueuedRenderWorkSurvivesSkippedFrames) {
    ASSERT_TRUE(h.runScene(Scene::create()));
    int ran = 0;
    CustomCommand command;
    command.func = [&] { ++ran; };
    // The queue keeps a pointer to this local, so the drawn frame below has to run it before the
    // test ends.
    d->getRenderer()->addCommand(&command);
    h.stepMainLoopOnly(3);
    EXPECT_EQ(ran, 0);
    h.step();
    EXPECT_EQ(ran, 1);
}

TEST_F(RenderModeFixture, FollowingTheRenderModeSwitchesFrameKinds) {
    h.installRenderModeMethod();
    CommandScene* scene = CommandScene::create();
    ASSERT_TRUE(h.runScene(scene));
    d->renderPaused = true;
    h.stepFollowingRenderMode();  // still drawn; it tells the Java side
    int drawn = scene->executed;
    h.stepFollowingRenderMode(4);
    EXPECT_EQ(scene->executed, drawn);
    d->renderPaused = false;
    h.stepFollowingRenderMode();  // a main-loop frame that resumes drawing
    h.stepFollowingRenderMode(2);
    // The first frame after the flag clears is still main-loop only, so of the three stepped just
    // the last two draw.
    EXPECT_EQ(scene->executed, drawn + 2);
}

TEST_F(RenderModeFixture, PendingSceneSwitchAndTransitionEndStillHappenInSkippedFrames) {
    ASSERT_TRUE(h.runScene(Scene::create()));
    Scene* b = Scene::create();
    d->replaceScene(TransitionSlideInR::create(0.2f, b));
    // A replaced scene takes over in the main loop, so it must not wait for a drawn frame.
    h.stepMainLoopOnly();
    EXPECT_TRUE(d->isInTransition());
    h.stepMainLoopOnly(13);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), b);
    Scene* c = Scene::create();
    d->replaceScene(c);
    h.stepMainLoopOnly();
    EXPECT_EQ(d->getRunningScene(), c);
}

TEST_F(RenderModeFixture, DrawingHoldsAndDrawnFrameRequestsOverrideThePause) {
    h.installRenderModeMethod();
    CommandScene* scene = CommandScene::create();
    ASSERT_TRUE(h.runScene(scene));
    d->renderPaused = true;
    h.stepFollowingRenderMode(3);
    const int idle = scene->executed;

    // Something on screen that must be drawn (a popup, a picture waiting for its pass), twice.
    d->holdDrawing();
    d->holdDrawing();
    h.stepFollowingRenderMode(3);  // one main-loop frame, then drawn ones
    // The first of the three frames only reports the new mode, which leaves two drawn.
    EXPECT_EQ(idle + 2, scene->executed);
    d->releaseDrawing();
    h.stepFollowingRenderMode(2);
    // Holds are counted: one of the two is still in place, so both frames draw even though
    // renderPaused is true.
    EXPECT_EQ(idle + 4, scene->executed);
    d->releaseDrawing();
    d->releaseDrawing();  // an extra release is not a hold the other way
    EXPECT_EQ(0, d->getDrawingHolds());
    // These frames let the mode settle back to paused before the baseline is taken.
    h.stepFollowingRenderMode(5);
    const int paused = scene->executed;
    h.stepFollowingRenderMode(3);
    EXPECT_EQ(paused, scene->executed);

    // Exposed, restored or a new surface: drawn at least once, then paused again.
    d->requestDrawnFrame();
    h.stepFollowingRenderMode(2);
    // A lower bound is used since the request promises at least one drawn frame, not an exact
    // number.
    EXPECT_GE(scene->executed, paused + 1);
    h.stepFollowingRenderMode(2);
    const int after = scene->executed;
    h.stepFollowingRenderMode(5);
    EXPECT_EQ(after, scene->executed);
    // The last mode reported is the paused one, so the request did not leave drawing switched on.
    EXPECT_EQ(1, h.renderModeCalls().back());
}
