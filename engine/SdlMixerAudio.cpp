#include "engine/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Debian's General MIDI sound fonts, best first.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

bool fileReadable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

SdlMixerAudio::~SdlMixerAudio() {
    end();
}

bool SdlMixerAudio::ensureDevice() {
    if (_deviceTried) return _deviceOpen;
    _deviceTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no audio (%s), playing silently", SDL_GetError());
        return false;
    }
    const char* env = std::getenv("SDL_SOUNDFONTS");
    if (!env || !*env) {
        for (const char* sf : kSoundFonts) {
            if (fileReadable(sf)) {
                Mix_SetSoundFonts(sf);
                break;
            }
        }
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("AudioEngine: no audio device (%s), playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    _deviceOpen = true;
    _quit = false;
    _worker = std::thread([this] { musicWorker(); });
    return true;
}

unsigned int SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                       float gain) {
    const std::string full =
        path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    if (path.empty() || full.empty()) {
        log("AudioEngine: cannot find effect \"%s\"", path.c_str());
        return 0;
    }
    if (!ensureDevice()) {
        if (fileReadable(full)) return _nextId++;
        log("AudioEngine: cannot find effect \"%s\"", path.c_str());
        return 0;
    }

    Mix_Chunk* chunk = nullptr;
    auto it = _chunks.find(full);
    if (it != _chunks.end()) {
        chunk = it->second;
    } else {
        chunk = Mix_LoadWAV(full.c_str());
        if (!chunk) {
            log("AudioEngine: cannot load effect \"%s\": %s", path.c_str(), Mix_GetError());
            return 0;
        }
        _chunks.emplace(full, chunk);
    }

    const unsigned int id = _nextId++;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: this one is dropped, which a short effect can afford.
        log("AudioEngine: no free channel for \"%s\"", path.c_str());
    } else {
        const float v = std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME;
        Mix_Volume(channel, static_cast<int>(v + 0.5f));
        const float p = std::clamp(pan, -1.f, 1.f);
        const auto left = static_cast<Uint8>(p <= 0.f ? 255 : 255 * (1.f - p));
        const auto right = static_cast<Uint8>(p >= 0.f ? 255 : 255 * (1.f + p));
        Mix_SetPanning(channel, left, right);  // 255/255 removes the effect from the channel
    }
    return id;
}

void SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    if (!ensureDevice()) return;
    std::lock_guard<std::mutex> lock(_mutex);
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) full = path;  // let the mixer report it
    _requests.push_back({true, full, loop});
    _cv.notify_all();
}

void SdlMixerAudio::stopMusic() {
    if (!_deviceOpen) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.push_back({false, std::string(), false});
    _cv.notify_all();
}

void SdlMixerAudio::waitForMusic() {
    std::unique_lock<std::mutex> lock(_mutex);
    _cv.wait(lock, [this] { return (_requests.empty() && !_busy) || !_worker.joinable(); });
}

// Owns the playing track: every music call of the mixer happens here.
void SdlMixerAudio::musicWorker() {
    Mix_Music* current = nullptr;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _cv.wait(lock, [this] { return _quit || !_requests.empty(); });
        if (_quit) break;
        // Only the latest request matters; the ones before it were replaced.
        MusicRequest req = _requests.back();
        _requests.clear();
        _busy = true;
        lock.unlock();

        Mix_HaltMusic();
        if (current) Mix_FreeMusic(current);
        current = nullptr;
        if (req.play) {
            current = Mix_LoadMUS(req.path.c_str());
            if (!current) {
                log("AudioEngine: cannot play music \"%s\": %s", req.path.c_str(), Mix_GetError());
            } else if (Mix_PlayMusic(current, req.loop ? -1 : 1) != 0) {
                log("AudioEngine: cannot play music \"%s\": %s", req.path.c_str(), Mix_GetError());
            }
        }

        lock.lock();
        _busy = false;
        _cv.notify_all();
    }
    lock.unlock();
    Mix_HaltMusic();
    if (current) Mix_FreeMusic(current);
}

void SdlMixerAudio::end() {
    if (_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
            _requests.clear();
            _cv.notify_all();
        }
        _worker.join();
    }
    if (_deviceOpen) {
        Mix_HaltChannel(-1);
        for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    _chunks.clear();
    _deviceOpen = false;
    _deviceTried = false;
}

}  // namespace engine
