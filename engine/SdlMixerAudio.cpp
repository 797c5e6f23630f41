/*
 * Plays effects straight from the caller's thread and one music track from a worker thread,
 * through mixer functions looked up at run time. The first effect or music request goes through
 * ensureDevice, which opens the device and starts the worker; its outcome is remembered until
 * end(). Effects are decoded once and kept by full path, while playMusic and stopMusic only queue
 * a request that musicWorker carries out. The mutex covers the queue and the worker's flags, but
 * the effect cache, the ids and the device flags are used without it, so calls that touch them
 * belong on one thread. After end() a new sound may open everything again.
 */
#include "engine/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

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

// The mixer (and SDL under it) is opened when the first sound needs it, not at start-up: with
// its decoders it is the largest set of libraries the app would otherwise load before its first
// frame, and a session may play no sound at all.
struct MixerApi {
    // decltype takes each signature from the SDL headers without evaluating the name, so the table
    // stays in step with them and creates no link-time need for the library.
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_FreeMusic) Mix_FreeMusic = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_HaltMusic) Mix_HaltMusic = nullptr;
    decltype(&::Mix_Init) Mix_Init = nullptr;
    decltype(&::Mix_LoadMUS) Mix_LoadMUS = nullptr;
    decltype(&::Mix_LoadWAV) Mix_LoadWAV = nullptr;
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_PlayChannel) Mix_PlayChannel = nullptr;
    decltype(&::Mix_PlayMusic) Mix_PlayMusic = nullptr;
    decltype(&::Mix_Quit) Mix_Quit = nullptr;
    decltype(&::Mix_SetPanning) Mix_SetPanning = nullptr;
    decltype(&::Mix_SetSoundFonts) Mix_SetSoundFonts = nullptr;
    decltype(&::Mix_Volume) Mix_Volume = nullptr;
    decltype(&::SDL_GetError) SDL_GetError = nullptr;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    // True when every pointer above was found. While it is false some of them may be null, so
    // ensureDevice tests it before the first call through the table.
    bool loaded = false;
};

const MixerApi& api() {
    // A function-local static is filled once, even with several threads calling. The library
    // handle is never closed, so the pointers stay valid for the life of the process. A failed
    // load is kept as well: end() allows another try at the device, but not at the library.
    static const MixerApi kTable = [] {
        MixerApi a;
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            log("AudioEngine: cannot load SDL2_mixer (%s), playing silently", dlerror());
            return a;
        }
        // The cast target comes from the field passed in, so each pointer gets its own type.
        // Looking a name up through lib also searches the libraries it depends on, which is how
        // the SDL_ functions are found without opening SDL separately.
        auto bind = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        bool ok = true;
        // bind stands on the left of && so that it still runs after an earlier failure; with the
        // operands swapped, the first missing name would skip the remaining lookups.
        ok = bind(a.Mix_AllocateChannels, "Mix_AllocateChannels") && ok;
        ok = bind(a.Mix_CloseAudio, "Mix_CloseAudio") && ok;
        ok = bind(a.Mix_FreeChunk, "Mix_FreeChunk") && ok;
        ok = bind(a.Mix_FreeMusic, "Mix_FreeMusic") && ok;
        ok = bind(a.Mix_HaltChannel, "Mix_HaltChannel") && ok;
        ok = bind(a.Mix_HaltMusic, "Mix_HaltMusic") && ok;
        ok = bind(a.Mix_Init, "Mix_Init") && ok;
        ok = bind(a.Mix_LoadMUS, "Mix_LoadMUS") && ok;
        ok = bind(a.Mix_LoadWAV, "Mix_LoadWAV") && ok;
        ok = bind(a.Mix_OpenAudio, "Mix_OpenAudio") && ok;
        ok = bind(a.Mix_PlayChannel, "Mix_PlayChannel") && ok;
        ok = bind(a.Mix_PlayMusic, "Mix_PlayMusic") && ok;
        ok = bind(a.Mix_Quit, "Mix_Quit") && ok;
        ok = bind(a.Mix_SetPanning, "Mix_SetPanning") && ok;
        ok = bind(a.Mix_SetSoundFonts, "Mix_SetSoundFonts") && ok;
        ok = bind(a.Mix_Volume, "Mix_Volume") && ok;
        ok = bind(a.SDL_GetError, "SDL_GetError") && ok;
        ok = bind(a.SDL_InitSubSystem, "SDL_InitSubSystem") && ok;
        ok = bind(a.SDL_QuitSubSystem, "SDL_QuitSubSystem") && ok;
        if (!ok) log("AudioEngine: SDL2_mixer lacks a function, playing silently");
        a.loaded = ok;
        return a;
    }();
    return kTable;
}

}  // namespace

SdlMixerAudio::~SdlMixerAudio() {
    end();
}

bool SdlMixerAudio::ensureDevice() {
    // One attempt serves until end() clears the flag, so a machine without sound doesn't go
    // through the whole opening sequence, and log it, at every effect.
    if (_deviceTried) return _deviceOpen;
    _deviceTried = true;
    if (!api().loaded) return false;
    if (api().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no audio (%s), playing silently", api().SDL_GetError());
        return false;
    }
    const char* env = std::getenv("SDL_SOUNDFONTS");
    // A non-empty SDL_SOUNDFONTS is the user's own choice and is left to the mixer. Otherwise the
    // first readable file of the list is set, before any MIDI track can be loaded.
    if (!env || !*env) {
        for (const char* sf : kSoundFonts) {
            if (fileReadable(sf)) {
                api().Mix_SetSoundFonts(sf);
                break;
            }
        }
    }
    api().Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);
    // A buffer of 1024 sample frames at 44100 Hz adds about 23 ms of delay. A smaller one would
    // answer sooner but has to be refilled more often.
    if (api().Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("AudioEngine: no audio device (%s), playing silently", api().SDL_GetError());
        // Undoes the earlier steps in reverse order, because end() does its mixer clean-up only
        // when _deviceOpen is set.
        api().Mix_Quit();
        api().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Sixteen effects can sound at once; playEffect drops a seventeenth.
    api().Mix_AllocateChannels(16);
    _deviceOpen = true;
    // end() leaves _quit set, so it must be cleared before the new thread starts, or a reopened
    // device would get a worker that leaves its loop at once.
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
    // Without a device a readable file still uses up an id, so callers see the same results as
    // with sound: non-zero for a file that exists, 0 for one that doesn't.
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
        chunk = api().Mix_LoadWAV(full.c_str());
        if (!chunk) {
            log("AudioEngine: cannot load effect \"%s\": %s", path.c_str(), api().SDL_GetError());
            return 0;
        }
        // The cache owns the chunk from here on. Channels play from its memory, so it's freed only
        // in end(), after they have been halted.
        _chunks.emplace(full, chunk);
    }

    const unsigned int id = _nextId++;
    // Channel -1 asks for any free one. The last argument counts repeats after the first play: 0
    // plays once and -1 repeats without end.
    const int channel = api().Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: this one is dropped, which a short effect can afford.
        log("AudioEngine: no free channel for \"%s\"", path.c_str());
    } else {
        const float v = std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME;
        // A channel keeps its volume from one sound to the next, so it's set for every effect. A
        // gain of 0.5 gives 0.5 * 128 = 64, and gains above 1 are held at full volume.
        api().Mix_Volume(channel, static_cast<int>(std::lround(v)));
        const float p = std::clamp(pan, -1.f, 1.f);
        // Panning only lowers the far side: pan 0.5 gives left 255 * 0.5 = 127 after truncation
        // and right 255, while pan -1 gives left 255 and right 0.
        const auto left = static_cast<Uint8>(p <= 0.f ? 255 : 255 * (1.f - p));
        const auto right = static_cast<Uint8>(p >= 0.f ? 255 : 255 * (1.f + p));
        api().Mix_SetPanning(channel, left, right);  // 255/255 removes the effect from the channel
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
    // Without a device there is no worker to take the request, and it would stay in the queue.
    if (!_deviceOpen) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.push_back({false, std::string(), false});
    _cv.notify_all();
}

void SdlMixerAudio::waitForMusic() {
    std::unique_lock<std::mutex> lock(_mutex);
    // The queue alone isn't enough, since the worker empties it before it starts loading; _busy
    // covers that stretch. With no worker running the wait ends at once instead of blocking for
    // good.
    _cv.wait(lock, [this] { return (_requests.empty() && !_busy) || !_worker.joinable(); });
}

// Owns the playing track: every music call of the mixer happens here.
void SdlMixerAudio::musicWorker() {
    Mix_Music* current = nullptr;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _cv.wait(lock, [this] { return _quit || !_requests.empty(); });
        // Tested before the queue is read, so quitting wins over a request that is still waiting.
        if (_quit) break;
        // Only the latest request matters; the ones before it were replaced.
        MusicRequest req = _requests.back();
        _requests.clear();
        // Set under the same lock that emptied the queue, so waitForMusic can't see an empty queue
        // and an idle worker while a track is still to be loaded.
        _busy = true;
        // Loading may take long, so it runs unlocked and callers can go on queueing. If a play, a
        // stop and another play arrive meanwhile, the next round serves just the last play.
        lock.unlock();

        api().Mix_HaltMusic();
        if (current) api().Mix_FreeMusic(current);
        current = nullptr;
        if (req.play) {
            current = api().Mix_LoadMUS(req.path.c_str());
            // Music counts plays, not repeats: 1 plays once and -1 loops. A track that loads but
            // won't start stays in current and is freed by the next request or on leaving the
            // loop.
            if (!current || api().Mix_PlayMusic(current, req.loop ? -1 : 1) != 0) {
                log("AudioEngine: cannot play music \"%s\": %s", req.path.c_str(), api().SDL_GetError());
            }
        }

        lock.lock();
        _busy = false;
        _cv.notify_all();
    }
    lock.unlock();
    api().Mix_HaltMusic();
    if (current) api().Mix_FreeMusic(current);
}

void SdlMixerAudio::end() {
    // The worker is joined before anything is closed, because it halts and frees its track through
    // the mixer on its way out. The lock must be given up before join(), since the worker needs it
    // to wake and see _quit.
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
        // Channels are halted before their chunks are freed, and the chunks are freed before the
        // mixer that made them closes.
        api().Mix_HaltChannel(-1);
        for (auto& entry : _chunks) api().Mix_FreeChunk(entry.second);
        api().Mix_CloseAudio();
        api().Mix_Quit();
        api().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    _chunks.clear();
    _deviceOpen = false;
    // Lets the next sound try the device again. _nextId isn't reset, so ids handed out before
    // end() don't come back straight afterwards.
    _deviceTried = false;
}

}  // namespace engine
