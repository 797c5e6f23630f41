/*
 * Steps node actions one frame of 1/60 s at a time and checks in which frame each effect comes and
 * which values remain at the end. A new action's first step has dt 0, so an action of k sixtieths
 * ends in frame k + 1, and the frame counts in the tests rest on this. Callbacks made by the
 * fixture write short marks into a shared log, whose order and frames show how sequences, spawns,
 * repeats and easings hand over. The later tests cover nodes that leave the scene or are freed
 * while their actions run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Delays written as multiples of this end on a frame, so the frame of the following mark can be
// counted exactly.
constexpr float kFrame = 1.f / 60.f;

// Counts its live instances, so a test sees a removed node actually freed.
class CountedNode : public Node {
public:
    // Shared by all instances and not tied to a test, so a test that uses it sets it to 0 first.
    static int alive;
    static CountedNode* create() { return createWith<CountedNode>(); }
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
};
int CountedNode::alive = 0;

// Gives each test a running scene with one node in it. The node has to be in the scene, because
// actions stand still while their node is not running.
struct ActionFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness
    Harness h;
    Scene* scene = nullptr;
    Node* node = nullptr;

    void SetUp() override {
        scene = Scene::create();
        ASSERT_TRUE(h.runScene(scene));
        node = Node::create();
        scene->addChild(node);
    }
    // The text is copied into the callback, as the action runs long after the argument is gone.
    // The log is reached through the fixture, so marks of different nodes end up in one order.
    CallFunc* mark(const std::string& what) {
        return CallFunc::create([this, what] { log.push_back(what); });
    }
    // The marks of each of the next frames, run together; "-" for none.
    std::vector<std::string> stepLogging(int frames) {
        // The log is cleared before each frame, so afterwards it holds the marks of the last frame
        // alone. Marks of one frame are joined in the order they ran: "b" then "c" gives "bc".
        std::vector<std::string> byFrame;
        for (int i = 0; i < frames; ++i) {
            log.clear();
            h.step();
            std::string s;
            for (const std::string& m : log) s += m;
            byFrame.push_back(s.empty() ? "-" : s);
        }
        return byFrame;
    }
    // Frames until the node's actions are all done (the first frame included).
    int framesToFinish(int limit = 1000) {
        // Steps before it looks, so the result is at least 1. It waits for all of the node's
        // actions, and gives -1 when some still run after the limit.
        for (int i = 1; i <= limit; ++i) {
            h.step();
            if (node->getNumberOfRunningActions() == 0) return i;
        }
        return -1;
    }
};

}  // namespace

TEST_F(ActionFixture, KFramesCompleteAKSixtiethsAction) {
    // The first step (dt 0) comes in the first frame; k more frames make k/60 s.
    const int ks[] = {1, 2, 6, 12, 15, 18, 24, 120};
    // For k = 6 the delay is 0.1 s: the first frame adds nothing, six more add 6/60 s, and the
    // action is gone in frame 7. The list goes up to 120 so that rounding errors in the summed
    // frame times would show as a frame too many or too few.
    for (int k : ks) {
        node->runAction(DelayTime::create(static_cast<float>(k) / 60.f));
        EXPECT_EQ(framesToFinish(), k + 1) << k;
    }
    // Some of these are no whole number of frames and end in the next one: 0.01 s is 0.6 of a
    // frame, so it takes one frame after the first, two in all; 1/24 s is 2.5 frames and takes
    // four.
    const float durations[] = {0.01f, 1.f / 24.f, 0.1f, 0.25f, 0.3f, 2.f};
    for (float t : durations) {
        node->runAction(DelayTime::create(t));
        // The small amount taken off keeps a product just above a whole number, such as 6.0000005,
        // from being rounded up to 7.
        EXPECT_EQ(framesToFinish(), static_cast<int>(std::ceil(t * 60.f - 1e-3f)) + 1) << t;
    }
}

// The comparisons are exact, so the last step has to set the end value itself and not a sum of
// small changes that comes close to it.
TEST_F(ActionFixture, LastStepAppliesTheExactEndValues) {
    node->setPosition(10, 10);
    node->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(100, 50)), ScaleTo::create(0.1f, 3.f, 2.f),
                                  RotateBy::create(0.3f, 450.f), FadeOut::create(0.2f),
                                  TintTo::create(0.2f, 10, 20, 30)));
    h.step();
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));  // first step at t = 0
    // The longest part is the rotation of 0.3 s, which is 18 frames after the first. The parts
    // that end earlier must keep their end values until then.
    h.step(18);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getScaleX(), 3.f);
    EXPECT_EQ(node->getScaleY(), 2.f);
    // A relative turn is not reduced to a single circle: 450 stays 450.
    EXPECT_EQ(node->getRotation(), 450.f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Starting an action does not yet read the node's value; the first step does.
TEST_F(ActionFixture, RelativeActionsStartFromTheValueAtTheFirstStep) {
    node->setPosition(5, 5);
    node->setScale(2.f);
    node->runAction(Spawn::create(MoveBy::create(0.1f, Vec2(10, -5)), ScaleBy::create(0.1f, 1.5f)));
    node->setPosition(20, 20);  // before the first step
    h.step(7);
    // (20, 20) + (10, -5). Had the start been read in runAction, while the node was at (5, 5), the
    // result would be (15, 0).
    EXPECT_EQ(node->getPosition(), Vec2(30, 15));
    EXPECT_EQ(node->getScale(), 3.f);
    node->setOpacity(100);
    node->runAction(FadeIn::create(0.1f));
    h.step();
    // The fade starts from the current 100 and does not jump to 0 first.
    EXPECT_EQ(node->getOpacity(), 100);
    h.step(6);
    EXPECT_EQ(node->getOpacity(), 255);
    node->setRotation(350.f);
    node->runAction(RotateTo::create(0.1f, 10.f));  // the short way: +20
    // Half way, three of six frames after the first: the angle must have grown from 350, not
    // fallen towards 10.
    h.step(4);
    EXPECT_GT(node->getRotation(), 350.f);
    h.step(3);
    // Going from 350 to 10 the short way adds 20, so the angle ends at 370 and is not brought back
    // below 360.
    EXPECT_FLOAT_EQ(node->getRotation(), 370.f);
}

// Input is handled before the actions are updated, so what a touch starts gets its first step in
// the same frame.
TEST_F(ActionFixture, CallRunFromInputRunsInTheSameFramesUpdate) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        node->runAction(mark("now"));
        node->runAction(Sequence::create(DelayTime::create(1.f / 60.f), mark("delayed")));
        // The call runs in the second frame and starts another sequence, which has its dt 0 step
        // in that same update. Its one-frame delay therefore ends in the third frame, not the
        // fourth.
        node->runAction(Sequence::create(DelayTime::create(1.f / 60.f), CallFunc::create([this] {
                                             node->runAction(Sequence::create(DelayTime::create(1.f / 60.f),
                                                                              mark("nested")));
                                         })));
        return true;
    };
    h.director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    h.touchDown(0, Vec2(10, 10));
    h.step();
    EXPECT_EQ((std::vector<std::string>{"now"}), log);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"now", "delayed"}), log);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"now", "delayed", "nested"}), log);
}

// The update goes node by node and also reaches what is added on the way. "third" is started after
// "second" but runs before it, because it belongs to the node being updated, while the other
// node's turn comes later.
TEST_F(ActionFixture, ActionStartedDuringTheUpdateIsReachedLaterInIt) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(CallFunc::create([this, other] {
        log.push_back("first");
        other->runAction(mark("second"));
        node->runAction(mark("third"));
    }));
    h.step();
    EXPECT_EQ((std::vector<std::string>{"first", "third", "second"}), log);
}

// A part that ends passes on to the next within the same step, so instants cost no frame: "a" and
// "b" share the first frame, the delay of two ends in the third along with "c", and "d" follows in
// the fourth.
TEST_F(ActionFixture, SequenceHandsOverInTheSameStep) {
    node->runAction(Sequence::create(mark("a"), mark("b"), DelayTime::create(2.f / 60.f), mark("c"),
                                     DelayTime::create(1.f / 60.f), mark("d")));
    h.step();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    h.step(2);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), log);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), log);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The repeated sequence marks in frames 2, 3 and 4: each round starts in the step that ends the
// one before, with no extra dt 0 frame between rounds.
TEST_F(ActionFixture, RepeatAndRepeatForever) {
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(1.f / 60.f), mark("r")), 3));
    Node* other = Node::create();
    scene->addChild(other);
    int forever = 0;
    other->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(2.f / 60.f), CallFunc::create([&] { ++forever; }))));
    h.step(10);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(forever, 4);  // frames 3, 5, 7, 9
    // The endless loop still counts as running, while the counted one has gone from its node.
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionFixture, EasingCurves) {
    // The makers are plain function pointers, which lambdas convert to as long as they capture
    // nothing. The expected value is the eased fraction at half the time.
    struct Case {
        const char* name;
        ActionInterval* (*make)(ActionInterval*);
        float expectedAtHalf;
    };
    const Case cases[] = {
        {"in 2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 0.25f},
        {"out 2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); },
         std::sqrt(0.5f)},
        {"in 0.25", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 0.25f); },
         std::pow(0.5f, 0.25f)},
        {"in-out 2", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.5f},
        {"sine out", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); },
         std::sin(static_cast<float>(M_PI) / 4.f)},
        {"back out", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, 1.0876975f},
    };
    for (const Case& c : cases) {
        // MoveTo starts from where the node is, so each case needs it back at 0 for the fraction
        // to be read from x.
        node->setPosition(0, 0);
        node->runAction(c.make(MoveTo::create(0.2f, Vec2(100, 0))));
        // 0.2 s is 12 frames; the first frame and six more make half. With "in 2", 0.5 squared
        // gives x = 25; "out 2" takes the square root and gives about 70.7.
        h.step(7);  // half way
        EXPECT_NEAR(node->getPositionX(), 100.f * c.expectedAtHalf, 0.05f) << c.name;
        h.step(6);
        // Every curve ends exactly on the target, even "back out", which at half time is already
        // beyond it at about 108.8.
        EXPECT_EQ(node->getPositionX(), 100.f) << c.name;
    }
}

TEST_F(ActionFixture, ActionsWaitWhileTheirNodeIsNotRunning) {
    Node* detached = Node::create();
    // The node has no parent to hold it, so without this reference it could be freed during the
    // steps below.
    detached->retain();
    detached->runAction(mark("ran"));
    h.step(3);
    EXPECT_TRUE(log.empty());
    scene->addChild(detached);
    // The action was kept while its node was outside the scene and has its first step in the first
    // frame after the node enters.
    h.step();
    EXPECT_EQ((std::vector<std::string>{"ran"}), log);

    detached->runAction(Sequence::create(DelayTime::create(2.f / 60.f), mark("later")));
    h.step();
    // Removal without clean-up keeps the actions and halts them; the five frames that follow must
    // not count towards the delay.
    detached->removeFromParentAndCleanup(false);
    h.step(5);
    EXPECT_EQ(log.size(), 1u);
    scene->addChild(detached);
    // The delay goes on where it stopped. Its first step was already made before the removal, so
    // two frames are enough for its 2/60 s.
    h.step(2);
    EXPECT_EQ((std::vector<std::string>{"ran", "later"}), log);
    // Gives back the reference taken above; the scene still holds the node.
    detached->release();
}

TEST_F(ActionFixture, RemoveSelfAndStopFromInsideAnAction) {
    // RemoveSelf drops the scene's reference in the middle of the action, and the node is read
    // afterwards, so the test holds one of its own.
    node->retain();
    node->runAction(Sequence::create(mark("before"), RemoveSelf::create(), mark("after")));
    h.step();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"before"}), log);  // clean-up stopped the rest
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();

    Node* n = Node::create();
    scene->addChild(n);
    // The callback stops the very sequence that is running it. Neither the next part nor the
    // node's other action may go on after that.
    n->runAction(Sequence::create(CallFunc::create([n] { n->stopAllActions(); }), mark("never")));
    n->runAction(MoveBy::create(1.f, Vec2(1, 1)));
    h.step(3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // The one mark is still "before" from the first half of the test.
    EXPECT_EQ(log.size(), 1u);
}

// Composites: easing around sequences and spawns, instants at either end, nested timing,
// restarts, and actions whose own step removes their node.

TEST_F(ActionFixture, EasingReshapesSequencesAndSpawnsAsAWhole) {
    // t^2 over a sequence: half the time gives a quarter of the sequence's own time.
    node->runAction(
        EaseIn::create(Sequence::create(mark("a"), MoveTo::create(0.2f, Vec2(100, 0)), mark("z")), 2.f));
    // The first step is at time 0, which the curve leaves at 0, so the leading instant runs at
    // once.
    h.step();
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    h.step(6);
    EXPECT_NEAR(node->getPositionX(), 25.f, 0.05f);
    // Twelve frames are now done, 11/12 of the time, so the closing instant has to wait for one
    // more.
    h.step(5);
    EXPECT_EQ(log.size(), 1u);
    h.step();
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ((std::vector<std::string>{"a", "z"}), log);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    node->setPosition(0, 0);
    node->setOpacity(255);
    node->runAction(
        EaseIn::create(Spawn::create(MoveTo::create(0.2f, Vec2(100, 0)), FadeTo::create(0.1f, 0)), 2.f));
    h.step(7);
    EXPECT_NEAR(node->getPositionX(), 25.f, 0.05f);
    // A quarter of the spawn's 0.2 s is 0.05 s, which is half of the shorter fade: 255 has dropped
    // to about 128. The curve bends the time of the whole spawn, not that of each part on its own.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    h.step(6);
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, EasedStarDelayThenScaleEndsOnTime) {
    // A delay of 0.25 (i + 1) s, then a scale to 1 in 0.25 s, eased as a whole.
    for (int i = 0; i < 3; ++i) {
        Node* star = Node::create();
        star->setScale(0.f);
        scene->addChild(star);
        // The totals are 0.5, 0.75 and 1 s, or 30, 45 and 60 frames after the first.
        const float total = 0.25f * static_cast<float>(i + 1) + 0.25f;
        star->runAction(EaseOut::create(Sequence::create(DelayTime::create(0.25f * static_cast<float>(i + 1)),
                                                         ScaleTo::create(0.25f, 1.f)),
                                        0.25f));
        const int frames = static_cast<int>(std::lround(total * 60.f));
        h.step(frames);
        // One frame short of the end. A rate of 0.25 in EaseOut raises the time to the fourth
        // power, so for the first star 29/30 becomes about 0.87 and the scale is still near 0.75.
        EXPECT_LT(star->getScale(), 1.f) << i;
        EXPECT_EQ(star->getNumberOfRunningActions(), 1u) << i;
        h.step();
        // The next frame brings the exact end value and ends the action together.
        EXPECT_EQ(star->getScale(), 1.f) << i;
        EXPECT_EQ(star->getNumberOfRunningActions(), 0u) << i;
    }
}

// A rate of 1 leaves the time as it is, so wrapping a composite in such an easing must not move a
// mark to another frame or change the order within one.
TEST_F(ActionFixture, RateOneEasingOfACompositeKeepsItsFrames) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument, because a lambda that captures it could not become a
        // function pointer.
        FiniteTimeAction* (*make)(ActionFixture*);
    };
    const Case cases[] = {
        {"sequence",
         [](ActionFixture* f) -> FiniteTimeAction* {
             return Sequence::create(f->mark("a"), DelayTime::create(2 * kFrame), f->mark("b"),
                                     DelayTime::create(kFrame), f->mark("c"), f->mark("d"));
         }},
        {"nested",
         [](ActionFixture* f) -> FiniteTimeAction* {
             return Sequence::create(Sequence::create(DelayTime::create(kFrame), f->mark("a")),
                                     Sequence::create(DelayTime::create(2 * kFrame), f->mark("b")),
                                     f->mark("c"));
         }},
        {"spawn of sequences",
         [](ActionFixture* f) -> FiniteTimeAction* {
             return Sequence::create(
                 Spawn::create(f->mark("a"), Sequence::create(DelayTime::create(kFrame), f->mark("b")),
                               Sequence::create(DelayTime::create(3 * kFrame), f->mark("c"))),
                 f->mark("d"));
         }},
        {"repeat",
         [](ActionFixture* f) -> FiniteTimeAction* {
             return Repeat::create(Sequence::create(DelayTime::create(kFrame), f->mark("r")), 3);
         }},
    };
    for (const Case& c : cases) {
        node->runAction(c.make(this));
        // The longest case ends in frame 4, so six frames also show that nothing runs after the
        // end.
        std::vector<std::string> plain = stepLogging(6);
        // Stops the test if the plain run left something behind, since its marks would mix with
        // those of the eased run.
        ASSERT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
        // Each run gets a newly made action. The cast is unchecked and holds because the cases
        // build sequences and a repeat, which are interval actions; an instant in the table would
        // break it.
        node->runAction(EaseIn::create(static_cast<ActionInterval*>(c.make(this)), 1.f));
        EXPECT_EQ(stepLogging(6), plain) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionFixture, InstantsAtEitherEndAndNestedTiming) {
    struct Case {
        const char* name;
        FiniteTimeAction* (*make)(ActionFixture*);
        // One entry per frame, and the number of entries is also the number of frames stepped. The
        // closing "-" checks that nothing runs after the end.
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"instants only",
         [](ActionFixture* f) -> FiniteTimeAction* { return Sequence::create(f->mark("a"), f->mark("b")); },
         {"ab", "-"}},
        {"instants around a delay",
         [](ActionFixture* f) -> FiniteTimeAction* {
             return Sequence::create(f->mark("a"), DelayTime::create(2 * kFrame), f->mark("b"), f->mark("c"));
         },
         {"a", "-", "bc", "-"}},
        {"nested delays",
         [](ActionFixture* f) -> FiniteTimeAction* {
             // Frame 1 is the dt 0 step, "a" comes after one frame of delay, and the second delay
             // starts in that same step, so "b" follows two frames later, in frame 4, with "c"
             // behind it.
             return Sequence::create(Sequence::create(DelayTime::create(kFrame), f->mark("a")),
                                     Sequence::create(DelayTime::create(2 * kFrame), f->mark("b")),
                                     f->mark("c"));
         },
         {"-", "a", "-", "bc", "-"}},
        {"spawn with instants",
         [](ActionFixture* f) -> FiniteTimeAction* {
             // The parts of a spawn start together, so "b" does not wait for the delay listed
             // before it; "c" waits for the longest part and comes in frame 3.
             return Sequence::create(Spawn::create(f->mark("a"), DelayTime::create(2 * kFrame), f->mark("b")),
                                     f->mark("c"));
         },
         {"ab", "-", "c", "-"}},
        {"empty composites",
         [](ActionFixture* f) -> FiniteTimeAction* {
             // Empty composites take no time and hand over at once, so "a" still runs in the first
             // frame.
             return Sequence::create(Sequence::createWithVector({}), Spawn::createWithVector({}),
                                     f->mark("a"));
         },
         {"a", "-"}},
    };
    for (const Case& c : cases) {
        node->runAction(c.make(this));
        EXPECT_EQ(stepLogging(static_cast<int>(c.frames.size())), c.frames) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionFixture, RepeatForeverRestartsFromTheValueItReached) {
    node->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    h.step();  // the first step
    h.step(60);
    // 60 frames hold ten turns of 0.1 s, each adding 10 degrees to the angle the last one reached.
    // A frame lost at each restart would leave less than 100.
    EXPECT_FLOAT_EQ(node->getRotation(), 100.f);
    h.step(3);
    // Three frames are half of the eleventh turn, hence 5 more.
    EXPECT_FLOAT_EQ(node->getRotation(), 105.f);

    // A loop of a delay and a call restarts in the step its call runs.
    Node* overlay = Node::create();
    scene->addChild(overlay);
    int calls = 0;
    overlay->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.f / 24.f), CallFunc::create([&calls] { ++calls; }))));
    // The first step, then three frames for each of four rounds, as a delay of 1/24 s is 2.5
    // frames long.
    h.step(1 + 3 * 4);
    EXPECT_EQ(calls, 4);
    overlay->removeFromParent();  // the loop goes with it
    h.step(10);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionFixture, ActionThatRemovesItsOwnNodeFreesItAndRunsNothingMore) {
    using Maker = FiniteTimeAction* (*)(ActionFixture*, Node*);
    // Four ways for an action to remove its node in mid-step: from a sequence, beside other parts
    // of a spawn, under an easing, and inside a repeat with rounds still to go. In each, a mark
    // comes after the removal and must not run.
    const Maker makers[] = {
        [](ActionFixture* f, Node* n) -> FiniteTimeAction* {
            return Sequence::create(DelayTime::create(kFrame),
                                    CallFunc::create([n] { n->removeFromParent(); }), f->mark("after"));
        },
        [](ActionFixture* f, Node* n) -> FiniteTimeAction* {
            // The removal is the first part of the spawn, so its neighbours would be next in the
            // very same step.
            return Spawn::create(CallFunc::create([n] { n->removeFromParent(); }), f->mark("after"),
                                 MoveBy::create(0.1f, Vec2(1, 1)));
        },
        [](ActionFixture* f, Node*) -> FiniteTimeAction* {
            return EaseOut::create(
                Sequence::create(DelayTime::create(kFrame), RemoveSelf::create(), f->mark("after")), 2.f);
        },
        [](ActionFixture* f, Node* n) -> FiniteTimeAction* {
            return Repeat::create(
                Sequence::create(DelayTime::create(kFrame), CallFunc::create([n] { n->removeFromParent(); }),
                                 f->mark("after")),
                3);
        },
    };
    CountedNode::alive = 0;
    for (Maker make : makers) {
        // Once it is added, the scene's reference is what keeps the node; the pointers in the
        // callbacks add none. Its removal therefore lets it be freed.
        CountedNode* n = CountedNode::create();
        scene->addChild(n);
        n->runAction(make(this, n));
        // Never freed while its actions hold it; a second action of the node sees nothing wrong.
        n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(kFrame), mark("loop"))));
        log.clear();
        // The removal comes in the first or second frame, which leaves at least two more for a
        // mark that should not run.
        h.step(4);
        EXPECT_EQ(CountedNode::alive, 0);
        // Marks of the second action are allowed, since it may have run before the removal.
        for (const std::string& m : log) EXPECT_NE(m, "after");
    }

    // A forever loop whose call removes the node.
    CountedNode* n = CountedNode::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(kFrame), CallFunc::create([n, &calls] {
                                                   ++calls;
                                                   n->removeFromParent();
                                               }))));
    h.step(5);
    // Five frames would be enough for four rounds, so a count of 1 shows that the loop did not
    // start again after its node was removed.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CountedNode::alive, 0);
}
