/*
 * Drives the audio engine through its public calls and checks each result from up to three sides:
 * the engine's own answers, the calls kept by the recorder, and SDL2_mixer's own state. The
 * fixture writes a short WAV and a MIDI file built byte by byte, installs the recorder as back end
 * and removes it after each test. Music requests return before the worker has acted on them, so a
 * test must call waitForMusic() before it asks the mixer about music. The engine is a singleton
 * and the SDL driver name is a process-wide environment variable, so both carry over from one test
 * to the next unless set again.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/TempDir.h"

using engine::AudioEngine;
using testing_support::RecordingAudio;
using Kind = RecordingAudio::Call::Kind;

namespace {

// ASSERT_NE returns only from this helper, not from its caller, and needs a function returning
// void. If the file can't be opened the failure is recorded and SetUp still goes on.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Appends four bytes in the order asked for: MIDI needs the highest byte first, WAV the lowest.
// With big set, 6 becomes 00 00 00 06; without it, 4446 (0x115E) becomes 5E 11 00 00.
void put32(std::vector<uint8_t>& v, uint32_t x, bool big) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (big ? 24 - 8 * i : 8 * i)));
}
void put16le(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// 0.1 s of a 16-bit mono square wave.
std::vector<uint8_t> wavBytes() {
    // 22050 / 10 gives 2205 samples, so 4410 bytes of sound.
    const uint32_t rate = 22050, samples = rate / 10;
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight leading bytes: 36 bytes of remaining header plus 4410
    // of sound make 4446. It must change together with the data size below, which counts the sound
    // alone.
    put32(v, 36 + samples * 2, false);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(v, 16, false);
    put16le(v, 1);
    put16le(v, 1);
    put32(v, rate, false);
    put32(v, rate * 2, false);
    put16le(v, 2);
    put16le(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32(v, samples * 2, false);
    // The sign flips every 50 samples, starting with the negative half. A full wave takes 100
    // samples, about 220 Hz at this rate.
    for (uint32_t i = 0; i < samples; ++i) put16le(v, (i / 50) % 2 ? 8000 : static_cast<uint16_t>(-8000));
    return v;
}

// A format-0 MIDI file holding two seconds of one note.
std::vector<uint8_t> midiBytes() {
    const std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x83,
                                        0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::vector<uint8_t> v = {'M', 'T', 'h', 'd'};
    put32(v, 6, true);
    v.insert(v.end(), {0, 0, 0, 1, 0, 0xF0});  // format 0, one track, 240 ticks a beat
    v.insert(v.end(), {'M', 'T', 'r', 'k'});
    // The chunk length is taken from the vector, so the events can be edited without a second
    // number to keep in step.
    put32(v, static_cast<uint32_t>(track.size()), true);
    v.insert(v.end(), track.begin(), track.end());
    return v;
}

// The audio engine over a recorder over SDL2_mixer on SDL's dummy driver, the files in a temporary
// search path; the mixer's music worker runs on its own thread.
class AudioEngineThreads : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when it starts its audio, so it is set before a test can open
        // the device. The overwrite flag matters: the test without a device leaves another driver
        // name behind.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        writeFile(dir.file("click.wav"), wavBytes());
        writeFile(dir.file("track.mid"), midiBytes());
        engine::FileUtils::getInstance()->addSearchPath(dir.path(), true);
        audio = AudioEngine::getInstance();
        rec = RecordingAudio::install();
    }
    // Runs before the fixture's members are destroyed, so the back end is ended while the
    // temporary directory still exists. The fixture itself never deletes rec.
    void TearDown() override { audio->setBackend(nullptr); }
    testing_support::TempDir dir;
    AudioEngine* audio = nullptr;
    RecordingAudio* rec = nullptr;
};

}  // namespace

TEST_F(AudioEngineThreads, EffectsPlayAndAreRecordedWithTheirArguments) {
    const unsigned a = audio->playEffect("click.wav");
    const unsigned b = audio->playEffect("click.wav", true, 1.5f, -0.5f, 0.25f);
    EXPECT_TRUE(audio->isDeviceOpen());
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a);
    // Passing -1 counts the channels playing. The second effect loops, so at least one is busy
    // even if the 0.1 s click has already run out.
    EXPECT_GE(Mix_Playing(-1), 1);

    const auto& calls = rec->getRecordedCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, Kind::PLAY_EFFECT);
    EXPECT_EQ(calls[0].path, "click.wav");
    // The first call passed only a path, so these four checks pin the default arguments: no loop,
    // pitch 1, pan 0, gain 1.
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(calls[0].pitch, 1.f);
    EXPECT_FLOAT_EQ(calls[0].pan, 0.f);
    EXPECT_FLOAT_EQ(calls[0].gain, 1.f);
    EXPECT_EQ(calls[0].id, a);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);
    rec->clearRecordedCalls();
    EXPECT_TRUE(rec->getRecordedCalls().empty());
}

TEST_F(AudioEngineThreads, MissingEffectGivesIdZeroAndIsStillRecorded) {
    std::vector<std::string> logs;
    engine::setLogSink([&](const std::string& s) { logs.push_back(s); });
    EXPECT_EQ(audio->playEffect("nothing.ogg"), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    // The sink captures the local vector by reference, so it has to be removed before the test
    // returns.
    engine::setLogSink(nullptr);
    ASSERT_EQ(rec->getRecordedCalls().size(), 2u);
    EXPECT_EQ(rec->getRecordedCalls()[0].id, 0u);
    EXPECT_FALSE(logs.empty());
}

TEST_F(AudioEngineThreads, MidiMusicPlaysLoopsAndStops) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("track.mid");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());  // at once, before the track has loaded
    audio->waitForMusic();
    EXPECT_TRUE(Mix_PlayingMusic());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The engine's flag drops at the stop call itself, while the mixer stops only when the worker
    // gets to it. Without this wait the next check would race with that thread.
    audio->waitForMusic();
    EXPECT_FALSE(Mix_PlayingMusic());

    const auto& calls = rec->getRecordedCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, Kind::PLAY_MUSIC);
    EXPECT_EQ(calls[0].path, "track.mid");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].kind, Kind::STOP_MUSIC);
}

TEST_F(AudioEngineThreads, UnplayableMusicStillCountsAsPlaying) {
    // The flag reports what was asked for, not what sounds: a file that can't be played leaves it
    // true while the mixer stays silent. The second argument turns off looping, which is otherwise
    // on.
    audio->playBackgroundMusic("missing.mid", false);
    audio->waitForMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_FALSE(rec->getRecordedCalls()[0].loop);
}

TEST_F(AudioEngineThreads, LaterRequestsReplaceEarlierOnes) {
    // Three requests are made with no wait between them, and the last one, the stop, must decide
    // the outcome however far the worker has got.
    audio->playBackgroundMusic("track.mid");
    audio->playBackgroundMusic("track.mid");
    audio->stopBackgroundMusic();
    audio->waitForMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    audio->playBackgroundMusic("track.mid");
    audio->waitForMusic();
    EXPECT_TRUE(Mix_PlayingMusic());
    // Closing the device stops the music; the next call opens it again.
    audio->end();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio->isDeviceOpen());
    EXPECT_GT(audio->playEffect("click.wav"), 0u);
    EXPECT_TRUE(audio->isDeviceOpen());
}

TEST_F(AudioEngineThreads, WithoutAnyDeviceEverythingCarriesOn) {
    // The device has to be closed first, as the driver name is looked at again only when audio is
    // next opened.
    audio->end();
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // An id above 0 depends on the file being found, not on a device: the existing file gets one
    // here and the missing file still gets 0.
    EXPECT_GT(audio->playEffect("click.wav"), 0u);
    EXPECT_EQ(audio->playEffect("missing.wav"), 0u);
    EXPECT_FALSE(audio->isDeviceOpen());
    audio->playBackgroundMusic("track.mid");
    audio->waitForMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Two effects, one music start and one stop make four. The calls to end() and waitForMusic()
    // add no entry.
    EXPECT_EQ(rec->getRecordedCalls().size(), 4u);
}

TEST_F(AudioEngineThreads, WithoutARecorderTheMixerPlays) {
    // Takes out the recorder that SetUp installed. The device is not opened by this but by the
    // first sound played.
    audio->setBackend(nullptr);
    EXPECT_FALSE(audio->isDeviceOpen());
    EXPECT_GT(audio->playEffect("click.wav"), 0u);
    EXPECT_TRUE(audio->isDeviceOpen());
    EXPECT_GE(Mix_Playing(-1), 1);
    audio->playBackgroundMusic("track.mid");
    audio->waitForMusic();
    EXPECT_TRUE(Mix_PlayingMusic());
    // Replacing the back end ends the old one.
    audio->setBackend(nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
}
