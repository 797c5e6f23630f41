#pragma once

#include <memory>
#include <string>

namespace engine {

// What plays the sound: SDL2_mixer in the app (SdlMixerAudio), a recorder over it in tests.
// Called from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Plays an effect once (or looped). Returns a new id > 0, or 0 when the file cannot be read.
    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) = 0;
    // Replaces the music with `path`.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    // True once a device is open.
    virtual bool isDeviceOpen() const = 0;
    // Waits until every music request has been handled.
    virtual void waitForMusic() = 0;
    // Stops everything and closes the device; the next call opens it again.
    virtual void end() = 0;
};

// Sound effects and background music; files are found through the search paths of FileUtils.
// Every call goes to the back end (SDL2_mixer unless another one is set).
class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Plays an effect once (or looped) and forgets it. Returns a new id > 0, or 0 when the file
    // cannot be read.
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                            float gain = 1.f);
    // Replaces the music; ".mid" files play through the mixer's MIDI support with a sound font.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    // Started and not stopped since, even when the track cannot be heard.
    bool isBackgroundMusicPlaying() const { return _musicPlaying; }

    // True once the back end opened a device (SDL's dummy driver counts).
    bool isDeviceOpen() const;
    // Waits until the music worker has handled every request (tests, shutdown).
    void waitForMusic();
    // Stops everything and closes the device; the next call opens it again.
    void end();

    // Replaces the back end (the old one is ended first); null goes back to SDL2_mixer.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend();

private:
    AudioEngine() = default;
    std::unique_ptr<AudioBackend> _backend;
    bool _musicPlaying = false;
};

}  // namespace engine
