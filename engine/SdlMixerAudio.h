#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/AudioEngine.h"

struct Mix_Chunk;

namespace engine {

// The audio back end over SDL2_mixer. The device opens on first use; when none opens (no sound
// card, or SDL's dummy driver) every call still succeeds and sounds nothing. Music files are
// decoded on a worker thread, since a MIDI track loads a whole sound font. Pitch is taken but not
// applied: the mixer has no resampling per channel.
class SdlMixerAudio : public AudioBackend {
public:
    SdlMixerAudio() = default;
    ~SdlMixerAudio() override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    bool isDeviceOpen() const override { return _deviceOpen; }
    void waitForMusic() override;
    void end() override;

private:
    bool ensureDevice();
    void musicWorker();

    struct MusicRequest {
        bool play = false;
        std::string path;
        bool loop = true;
    };

    bool _deviceTried = false;
    bool _deviceOpen = false;
    unsigned int _nextId = 1;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;

    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<MusicRequest> _requests;
    bool _busy = false;
    bool _quit = false;
};

}  // namespace engine
