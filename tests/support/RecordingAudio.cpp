/*
 * Wraps the SDL mixer backend so that effect and music calls are noted down and still passed on to
 * it. The wrapper is installed as the audio engine's backend, and its list of calls is bounded.
 */
#include "tests/support/RecordingAudio.h"

#include <utility>

#include "engine/SdlMixerAudio.h"

namespace testing_support {

RecordingAudio* RecordingAudio::install() {
    auto* recorder = new RecordingAudio(std::make_unique<engine::SdlMixerAudio>());
    engine::AudioEngine::getInstance()->setBackend(std::unique_ptr<engine::AudioBackend>(recorder));
    // The engine owns the recorder by now, so this pointer is good only while the backend lives.
    return recorder;
}

RecordingAudio::RecordingAudio(std::unique_ptr<engine::AudioBackend> inner) : _inner(std::move(inner)) {}

void RecordingAudio::record(const Call& call) {
    // At the limit the oldest call is dropped, so the list holds the latest ones.
    if (_calls.size() >= kMaxRecordedCalls) _calls.erase(_calls.begin());
    _calls.push_back(call);
}

unsigned int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                        float gain) {
    Call call;
    call.kind = Call::Kind::PLAY_EFFECT;
    call.path = path;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // The inner backend runs before recording here, because the record needs the id it returns.
    call.id = _inner->playEffect(path, loop, pitch, pan, gain);
    record(call);
    return call.id;
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    Call call;
    call.kind = Call::Kind::PLAY_MUSIC;
    call.path = path;
    call.loop = loop;
    record(call);
    _inner->playMusic(path, loop);
}

void RecordingAudio::stopMusic() {
    Call call;
    call.kind = Call::Kind::STOP_MUSIC;
    record(call);
    _inner->stopMusic();
}

}  // namespace testing_support
