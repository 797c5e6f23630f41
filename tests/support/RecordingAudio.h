#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"

namespace testing_support {

// An audio back end that keeps every call with its arguments and passes it on to the back end it
// wraps (SDL2_mixer over the dummy driver by default), so a test sees both what the game asked
// for and what the mixer made of it.
class RecordingAudio : public engine::AudioBackend {
public:
    struct Call {
        enum class Kind { PLAY_EFFECT, PLAY_MUSIC, STOP_MUSIC };
        Kind kind = Kind::PLAY_EFFECT;
        std::string path;
        bool loop = false;
        float pitch = 1.f;
        float pan = 0.f;
        float gain = 1.f;
        unsigned int id = 0;  // the effect id returned (0: not played)
    };
    static constexpr std::size_t kMaxRecordedCalls = 4096;

    // Makes a recorder over SDL2_mixer the audio engine's back end; the engine owns it.
    static RecordingAudio* install();

    explicit RecordingAudio(std::unique_ptr<engine::AudioBackend> inner);

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    bool isDeviceOpen() const override { return _inner->isDeviceOpen(); }
    void waitForMusic() override { _inner->waitForMusic(); }
    void end() override { _inner->end(); }

    // Every call so far, oldest first (the latest kMaxRecordedCalls).
    const std::vector<Call>& getRecordedCalls() const { return _calls; }
    void clearRecordedCalls() { _calls.clear(); }

private:
    void record(const Call& call);
    std::unique_ptr<engine::AudioBackend> _inner;
    std::vector<Call> _calls;
};

}  // namespace testing_support
