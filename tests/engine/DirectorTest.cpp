#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Records its hooks into a shared log.
class HookScene : public Scene {
public:
    static HookScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = createWith<HookScene>();
        if (s) {
            s->_label = name;
            s->_log = log;
        }
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        _log->push_back(_label + ".onEnter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        _log->push_back(_label + ".onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        _log->push_back(_label + ".onExitTransitionDidStart");
    }
    void onExit() override {
        Scene::onExit();
        _log->push_back(_label + ".onExit");
    }
    void cleanup() override {
        Scene::cleanup();
        _log->push_back(_label + ".cleanup");
    }

private:
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

}  // namespace

TEST(DirectorStartup, FirstSceneRunsAtEndOfFrameOneAndLaunchLoopFirstRunsInFrameTwo) {
    Harness h;
    std::vector<std::string> log;
    Director* d = h.director();
    int loopRuns = 0;
    unsigned int firstLoopFrame = 0;
    // As a launch hook does: a per-frame loop scheduled, then the first scene, then work for the
    // main thread.
    d->getScheduler()->schedule(
        [&](float) {
            if (loopRuns++ == 0) firstLoopFrame = d->getTotalFrames() + 1;
            log.push_back("loop");
        },
        &loopRuns, 0.f, false, "loop");
    d->runWithScene(HookScene::create("title", &log));
    d->getScheduler()->performFunctionInMainThread([&] { log.push_back("main-thread"); });
    EXPECT_EQ(d->getRunningScene(), nullptr);

    h.step();
    EXPECT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(loopRuns, 0);
    EXPECT_EQ((std::vector<std::string>{"main-thread", "title.onEnter",
                                        "title.onEnterTransitionDidFinish"}),
              log);
    h.step();
    EXPECT_EQ(loopRuns, 1);
    EXPECT_EQ(firstLoopFrame, 2u);
}
