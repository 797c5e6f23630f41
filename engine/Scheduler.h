#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class ActionManager;

// Per-target timers and update callbacks, driven once per frame by the director.
//
// Arming: an entry fires only from the pass after the first pass that reaches it, so a loop
// scheduled before the first frame is armed in frame 1 and first fires in frame 2. An entry added
// during a pass is reached (and armed) later in that same pass.
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int kRepeatForever = 0xfffffffeu;

    Scheduler();
    ~Scheduler() override;

    // `repeat` counts the runs after the first one (0 = once). An entry with the same
    // (target, key) is replaced: the new one goes to the end and is armed afresh.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    template <class T>
    void schedule(void (T::*selector)(float), T* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key) {
        schedule([target, selector](float dt) { (target->*selector)(dt); }, target, interval, repeat, delay,
                 paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    // `update(dt)` callbacks, run in scheduling order before the timers.
    void scheduleUpdate(void* target, Callback update, bool paused);
    void unscheduleUpdate(void* target);

    // Pausing a target pauses its timers and update (the entries stay).
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Any thread. Runs at the end of the next scheduler pass; functions queued while the batch
    // runs wait for the next pass.
    void performFunctionInMainThread(std::function<void()> function);

    // One pass: actions, updates, timers, then the main-thread functions.
    void update(float dt);

    void setActionManager(ActionManager* manager) { _actionManager = manager; }
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

private:
    struct Timer {
        void* target = nullptr;
        std::string key;
        Callback callback;
        float interval = 0.f;
        unsigned int repeat = kRepeatForever;
        float delay = 0.f;
        bool paused = false;
        bool armed = false;
        bool removed = false;
        bool useDelay = false;
        float elapsed = 0.f;
        unsigned int timesExecuted = 0;
        unsigned long id = 0;
    };
    struct UpdateEntry {
        void* target = nullptr;
        Callback callback;
        bool paused = false;
        bool removed = false;
    };

    void fire(Timer& t, float dt);
    void purge();

    std::vector<std::shared_ptr<Timer>> _timers;
    std::vector<std::shared_ptr<UpdateEntry>> _updates;
    std::unordered_set<void*> _pausedTargets;
    int _passDepth = 0;
    float _timeScale = 1.f;
    ActionManager* _actionManager = nullptr;

    std::mutex _functionsMutex;
    std::vector<std::function<void()>> _functions;
};

}  // namespace engine
