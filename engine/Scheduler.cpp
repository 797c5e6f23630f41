/*
 * Keeps two lists, update callbacks and timers, and runs both from update(), whose callbacks may
 * schedule or unschedule entries. Removal therefore only marks an entry; purge() erases the marked
 * ones once no pass is running, so the indexes in the loops stay valid. Timers go through fire(),
 * which decides whether they are due. The function queue is guarded by a mutex; the two lists have
 * no lock and belong to the thread that calls update().
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/ActionManager.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0.f;
    t->paused = paused;
    // The old entry may be running right now: retire it rather than overwrite it.
    for (auto& existing : _timers) {
        if (!existing->removed && existing->target == target && existing->key == key) {
            existing->removed = true;
        }
    }
    _timers.push_back(std::move(t));
    purge();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : _timers) {
        if (!t->removed && t->target == target && t->key == key) t->removed = true;
    }
    purge();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return std::any_of(_timers.begin(), _timers.end(), [&](const std::shared_ptr<Timer>& t) {
        return !t->removed && t->target == target && t->key == key;
    });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : _timers) {
        if (t->target == target) t->removed = true;
    }
    unscheduleUpdate(target);
    _pausedTargets.erase(target);
    purge();
}

void Scheduler::unscheduleAll() {
    for (auto& t : _timers) t->removed = true;
    for (auto& u : _updates) u->removed = true;
    _pausedTargets.clear();
    purge();
}

void Scheduler::scheduleUpdate(void* target, Callback update, bool paused) {
    for (auto& u : _updates) {
        if (!u->removed && u->target == target) {
            // An existing entry keeps its place in the run order and takes the new callback and
            // pause state, unlike schedule(), which moves a replaced timer to the end.
            u->callback = std::move(update);
            u->paused = paused;
            return;
        }
    }
    auto u = std::make_shared<UpdateEntry>();
    u->target = target;
    u->callback = std::move(update);
    u->paused = paused;
    _updates.push_back(std::move(u));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : _updates) {
        if (u->target == target) u->removed = true;
    }
    purge();
}

void Scheduler::pauseTarget(void* target) {
    _pausedTargets.insert(target);
}

// Leaves each entry's own paused flag alone, so an entry scheduled as paused stays paused after
// this.
void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(void* target) const {
    return _pausedTargets.count(target) > 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_functionsMutex);
    _functions.push_back(std::move(function));
}

// The first call only arms the timer, and its dt is not counted. Leftover time is kept after the
// delay but not after an interval: delay 1 with 1.2 elapsed passes 1.2 to the callback and keeps
// 0.2, while interval 0.1 with 0.25 elapsed makes one call with 0.25 and restarts from 0.
void Scheduler::fire(Timer& t, float dt) {
    if (!t.armed) {
        t.armed = true;
        t.elapsed = 0.f;
        return;
    }
    t.elapsed += dt;
    float fireWith = -1.f;
    if (t.useDelay) {
        if (t.elapsed >= t.delay) {
            fireWith = t.elapsed;
            t.elapsed -= t.delay;
            t.useDelay = false;
        }
    } else if (t.elapsed >= t.interval) {
        fireWith = t.elapsed;
        t.elapsed = 0.f;
    }
    if (fireWith < 0.f) return;
    // timesExecuted still excludes this run: with repeat 2, the values 0 and 1 carry on and 2
    // marks the third run as the last.
    bool last = t.repeat != kRepeatForever && t.timesExecuted >= t.repeat;
    ++t.timesExecuted;
    if (last) t.removed = true;
    // Copy: the callback may unschedule (and so destroy) its own entry.
    Callback cb = t.callback;
    if (cb) cb(fireWith);
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    ++_passDepth;

    if (_actionManager) _actionManager->update(dt);

    // Index loops: entries added during the pass are reached later in it.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        std::shared_ptr<UpdateEntry> u = _updates[i];
        if (u->removed || u->paused || isTargetPaused(u->target)) continue;
        // Copied because the callback may call scheduleUpdate() for its own target, which replaces
        // u->callback while it runs.
        Callback cb = u->callback;
        if (cb) cb(dt);
    }

    for (std::size_t i = 0; i < _timers.size(); ++i) {
        std::shared_ptr<Timer> t = _timers[i];
        if (t->removed || t->paused || isTargetPaused(t->target)) continue;
        fire(*t, dt);
    }

    --_passDepth;
    purge();

    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap, so a function in the batch can queue another one without
        // deadlocking on the mutex.
        std::lock_guard<std::mutex> lock(_functionsMutex);
        batch.swap(_functions);
    }
    for (auto& f : batch) {
        if (f) f();
    }
}

void Scheduler::purge() {
    if (_passDepth > 0) return;
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                                 [](const std::shared_ptr<Timer>& t) { return t->removed; }),
                  _timers.end());
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](const std::shared_ptr<UpdateEntry>& u) { return u->removed; }),
                   _updates.end());
}

}  // namespace engine
