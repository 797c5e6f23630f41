/*
 * Forwards sound calls to a replaceable back end that is built on first use. Only _musicPlaying is
 * kept here, and it records what was requested, not what can be heard.
 */
#include "engine/AudioEngine.h"

#include <utility>

#include "engine/SdlMixerAudio.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    // A function-local instance, so the back end's worker is joined and its device closed at exit.
    static AudioEngine instance;
    return &instance;
}

AudioBackend* AudioEngine::getBackend() {
    // Also covers the state after setBackend(nullptr): the next call that needs a back end builds
    // the default one.
    if (!_backend) _backend = std::make_unique<SdlMixerAudio>();
    return _backend.get();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Ended before the assignment below destroys it.
    if (_backend) _backend->end();
    _musicPlaying = false;
    _backend = std::move(backend);
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    return getBackend()->playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    _musicPlaying = true;
    getBackend()->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    _musicPlaying = false;
    getBackend()->stopMusic();
}

bool AudioEngine::isDeviceOpen() const {
    // Asks without getBackend, so a mere query does not create a back end.
    return _backend && _backend->isDeviceOpen();
}

void AudioEngine::waitForMusic() {
    if (_backend) _backend->waitForMusic();
}

void AudioEngine::end() {
    if (_backend) _backend->end();
    _musicPlaying = false;
}

}  // namespace engine
