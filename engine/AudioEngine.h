#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine {

// Sound effects and background music through SDL2_mixer; files are found through the search
// paths of FileUtils. The device opens on first use; when
// none opens (no sound card, or SDL's dummy driver) every call still succeeds and sounds nothing.
// Music files are decoded on a worker thread, since a MIDI track loads a whole sound font.
// Called from the main thread.
class AudioEngine {
public:
    // One recorded call, with its arguments, for tests and headless runs.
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

    static AudioEngine* getInstance();

    // Plays an effect once (or looped) and forgets it. Returns a new id > 0, or 0 when the file
    // cannot be read. Pitch is recorded but not applied: the mixer has no resampling per channel.
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                            float gain = 1.f);
    // Replaces the music; ".mid" files play through the mixer's MIDI support with a sound font.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    // Started and not stopped since, even when the track cannot be heard.
    bool isBackgroundMusicPlaying() const { return _musicPlaying; }

    // Every call so far, oldest first (the latest kMaxRecordedCalls).
    const std::vector<Call>& getRecordedCalls() const { return _calls; }
    void clearRecordedCalls() { _calls.clear(); }
    static constexpr std::size_t kMaxRecordedCalls = 4096;

    // True once the mixer opened a device (the dummy driver counts).
    bool isDeviceOpen() const { return _deviceOpen; }
    // Waits until the music worker has handled every request (tests, shutdown).
    void waitForMusic();
    // Stops everything and closes the device; the next call opens it again.
    void end();

    ~AudioEngine();

private:
    AudioEngine() = default;
    void record(const Call& call);
    bool ensureDevice();
    void musicWorker();

    struct MusicRequest {
        bool play = false;
        std::string path;
        bool loop = true;
    };

    bool _deviceTried = false;
    bool _deviceOpen = false;
    bool _musicPlaying = false;
    unsigned int _nextId = 1;
    std::vector<Call> _calls;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;

    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<MusicRequest> _requests;
    bool _busy = false;
    bool _quit = false;
};

}  // namespace engine
