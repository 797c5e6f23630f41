/*
 * Answers the game's static Java calls on the desktop by registering C++ functions under the same
 * class names, method names and signatures. install stores the configuration in one shared State
 * and then registers the handlers, which read that State when they are called. State is guarded by
 * a single mutex, and callbacks held in it are copied out under the lock and called after it is
 * released. installPlatform runs install first and then registers the plugins with the same
 * writable directory.
 */
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "desktop/DesktopPlatform.h"
#include "engine/base/Log.h"
#include "platform/JavaSide.h"
#include "platform/JniHelper.h"

namespace desktop {

using platform::JavaArgs;
using platform::JavaSide;
using platform::JavaValue;
using platform::JniHelper;

namespace {

struct State {
    std::mutex mutex;
    PlatformConfig config;
    std::string urlScheme;
    bool renderPaused = false;
    std::function<void(bool)> listener;
};

State& state() {
    static State s;
    return s;
}

// A path that ends with a slash gives an empty name, which shareImg refuses: "a/b.png" gives
// "b.png", "a/" gives "".
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the picture into the shared folder, writes the caption beside it as "<name>.txt" and
// shows a popup if the game's resources exist. It must run without the state mutex held, because
// sharedDir() takes it.
void shareImg(const std::string& imagePath, const std::string& caption) {
    std::string dir = DesktopJava::sharedDir();
    std::string name = baseName(imagePath);
    if (dir.empty() || name.empty() || name == "." || name == "..") {
        engine::log("shareImg: nothing to share (%s)", imagePath.c_str());
        return;
    }
    // Creates one level only, so the writable directory has to exist already. The result is not
    // checked: a folder that is already there is fine, and any other failure shows when the target
    // cannot be opened.
    mkdir(dir.c_str(), 0755);
    std::string target = dir + name;
    std::ifstream in(imagePath, std::ios::binary);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // Streaming a buffer that yields no characters sets the fail bit, so an empty picture is also
    // reported as a failed copy.
    if (!in || !out || !(out << in.rdbuf())) {
        engine::log("shareImg: cannot copy %s to %s", imagePath.c_str(), target.c_str());
        return;
    }
    out.close();
    std::ofstream text(target + ".txt", std::ios::trunc);
    text << caption << "\n";
    engine::log("shareImg: saved %s with its caption to %s", name.c_str(), target.c_str());
    // No share sheet on the desktop: the player is told where the picture went.
    if (!MyResources::existingInstance()) return;
    const std::string said = gameText("shared_to", "", {{"path", target}});
    if (Popup* popup = Popup::createWithText(said, gameText("app_name", "Pulo"), PopupButtons::OK))
        popup->show(nullptr);
}

// A "J" argument: the helper accepts a 32-bit value for it too.
int64_t longArg(const JavaValue& v) {
    return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : std::get<int32_t>(v);
}

void reg(const std::string& cls, const char* method, const char* sig, platform::JavaFunction fn) {
    JniHelper::registerStaticMethod(cls, method, sig, std::move(fn));
}

}  // namespace

// Slots are filled one after another in the given order, and a mark that the text does not contain
// is simply passed over.
std::string gameText(const char* key, const char* english,
                     const std::vector<std::pair<std::string, std::string>>& slots) {
    const MyResources* res = MyResources::existingInstance();
    std::string text = res ? res->getString(key) : english;
    for (const auto& [slot, value] : slots) {
        const std::string mark = "{" + slot + "}";
        // The search resumes behind the inserted value. A value that contains its own mark, such
        // as "{path}" for the slot path, would otherwise be replaced again without end.
        for (size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += value.size())
            text.replace(at, mark.size(), value);
    }
    return text;
}

void DesktopJava::install(const PlatformConfig& config) {
    {
        // The block ends the lock before the handlers are registered. A listener set earlier
        // survives, since only the other fields are reset.
        std::lock_guard<std::mutex> lock(state().mutex);
        state().config = config;
        state().urlScheme = config.launchLink;
        state().renderPaused = false;
    }
    const std::string utils = JavaSide::utilsClass();
    const std::string activity = JavaSide::activityClass();

    reg(utils, "vibrate", "(J)V", [](const JavaArgs& a) {
        int64_t ms = longArg(a[0]);
        engine::log("vibrate: %" PRId64 " ms", ms);
        return JavaValue();
    });
    reg(utils, "getManufacturer", "()Ljava/lang/String;",
        [](const JavaArgs&) { return JavaValue(std::string("desktop")); });
    reg(utils, "getModel", "()Ljava/lang/String;",
        [](const JavaArgs&) { return JavaValue(std::string("desktop")); });
    // Asks for the size on each call, so a resized window is reported with its current size.
    // Without a windowSize function both sides are 0.
    auto windowSide = [](bool width) {
        std::function<void(int*, int*)> size;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            size = state().config.windowSize;
        }
        int w = 0, h = 0;
        if (size) size(&w, &h);
        return JavaValue(static_cast<int32_t>(width ? w : h));
    };
    reg(utils, "getScreenRealWidth", "()I", [windowSide](const JavaArgs&) { return windowSide(true); });
    reg(utils, "getScreenRealHeight", "()I", [windowSide](const JavaArgs&) { return windowSide(false); });
    reg(utils, "shareImg", "(Ljava/lang/String;Ljava/lang/String;)V", [](const JavaArgs& a) {
        shareImg(std::get<std::string>(a[0]), std::get<std::string>(a[1]));
        return JavaValue();
    });
    reg(utils, "isAppInstalled", "(Ljava/lang/String;)Z", [](const JavaArgs&) { return JavaValue(false); });
    reg(utils, "installApp", "(Ljava/lang/String;)V", [](const JavaArgs& a) {
        engine::log("installApp: %s (no store on the desktop)", std::get<std::string>(a[0]).c_str());
        return JavaValue();
    });
    reg(utils, "openFacebookPage", "()Z", [](const JavaArgs&) { return JavaValue(false); });
    reg(activity, "getUrlScheme", "()Ljava/lang/String;", [](const JavaArgs&) {
        std::lock_guard<std::mutex> lock(state().mutex);
        return JavaValue(state().urlScheme);
    });
    reg(activity, "setUrlScheme", "(Ljava/lang/String;)V", [](const JavaArgs& a) {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().urlScheme = std::get<std::string>(a[0]);
        return JavaValue();
    });
    // Zero means drawing, any other value means paused. The flag is stored before the listener
    // runs, and the listener runs unlocked so that it can call renderPaused() without deadlocking
    // on the mutex.
    reg(activity, "setRenderMode", "(J)V", [](const JavaArgs& a) {
        bool paused = longArg(a[0]) != 0;
        std::function<void(bool)> listener;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            state().renderPaused = paused;
            listener = state().listener;
        }
        if (listener) listener(paused);
        return JavaValue();
    });
}

bool DesktopJava::renderPaused() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().renderPaused;
}

void DesktopJava::setRenderModeListener(std::function<void(bool paused)> listener) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().listener = std::move(listener);
}

// The trailing slash matters, as shareImg appends the file name directly. An empty result means
// that no writable directory is configured.
std::string DesktopJava::sharedDir() {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().config.writableDir.empty()) return "";
    return state().config.writableDir + "shared/";
}

void installPlatform(const PlatformConfig& config) {
    DesktopJava::install(config);
    registerDesktopPlugins(config.writableDir);
}

}  // namespace desktop
