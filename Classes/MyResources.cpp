/*
 * Loads the sprite sheet, the nine-slice insets and the localized strings when the singleton is
 * first requested, and builds the two shader programs later, on first use. Lookups read the maps
 * filled at load time, and calling initLocale again refills the strings and fonts. When the
 * application returns to the foreground, a listener drops or rebuilds the custom programs, while a
 * slot that fell back to the built-in program is left alone.
 */
#include "Classes/MyResources.h"

#include <rapidjson/document.h>

#include <cstring>

#include "Classes/UserData.h"
#include "Classes/logic/TimeRecord.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

MyResources* s_instance = nullptr;

const char* const kTextFont = "fonts/GodoM.ttf";
const char* const kJapaneseTextFont = "fonts/migu-1p-regular.ttf";
const char* const kNumberFont = "fonts/GodoB.ttf";

const std::string& languageSetting() {
    return UserData::getInstance()->_lang;
}

bool soundEffectsOn() {
    return UserData::getInstance()->_sfx;
}

// One of the three static codes when `code` names a supported locale, else null.
const char* supportedLocale(const std::string& code) {
    for (const char* locale : {"en", "ko", "ja"}) {
        if (code == locale) return locale;
    }
    return nullptr;
}

}  // namespace

MyResources* MyResources::getInstance() {
    if (s_instance) return s_instance;
    // Stored before init: the locale query reaches UserData, whose start-up asks for this
    // instance again and must get this one rather than build a second.
    s_instance = new MyResources();
    // Code that reaches getInstance from inside this call sees an instance whose strings and fonts
    // may still be empty.
    s_instance->init();
    return s_instance;
}

MyResources* MyResources::existingInstance() {
    return s_instance;
}

MyResources::MyResources() {
    _foregroundListener = EventListenerCustom::create(Director::kEventComeToForeground,
                                                      [this](EventCustom*) { reloadCustomShader(); });
    // This reference belongs to the member; the destructor gives it back after taking the listener
    // off the dispatcher.
    _foregroundListener->retain();
    // Before every scene-graph listener of the event, so blur sprites find the slot cleared.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_foregroundListener, -1);
}

MyResources::~MyResources() {
    if (_foregroundListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_foregroundListener);
        _foregroundListener->release();
    }
    if (_blurShader) _blurShader->release();
    if (_invertShader) _invertShader->release();
    // Without this, a later getInstance would return the deleted object instead of building a new
    // one.
    if (s_instance == this) s_instance = nullptr;
}

void MyResources::init() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pulo.plist");
    loadCapInsets();
    initLocale();
}

void MyResources::loadCapInsets() {
    std::string text = FileUtils::getInstance()->getStringFromFile("9patch.json");
    rapidjson::Document doc;
    // The iterative parser does not recurse, so deeply nested text cannot exhaust the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // A failed parse leaves the document null, so this one test covers both malformed text and a
    // root of another type.
    if (!doc.IsObject()) {
        ENGINE_ASSERT(false, "doc.IsObject()");
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const rapidjson::Value& v = it->value;
        // Where ENGINE_ASSERT lets execution go on, a bad entry is skipped alone and the rest of
        // the table still loads.
        if (!v.IsArray()) {
            ENGINE_ASSERT(false, "v.IsArray()");
            continue;
        }
        if (v.Size() != 4) {
            ENGINE_ASSERT(false, "v.Size() == 4");
            continue;
        }
        bool allInts = true;
        // The four numbers are x, y, width and height: [10, 12, 4, 6] becomes Rect(10, 12, 4, 6).
        // One value such as 12.5 or 10.0 is not an int to the parser and rejects the whole entry.
        for (rapidjson::SizeType i = 0; i < 4; ++i) allInts = allInts && v[i].IsInt();
        if (!allInts) {
            ENGINE_ASSERT(false, "v[i].IsInt()");
            continue;
        }
        std::string name(it->name.GetString(), it->name.GetStringLength());
        // The first entry of a name wins.
        _capInsets.emplace(name, Rect(static_cast<float>(v[0].GetInt()), static_cast<float>(v[1].GetInt()),
                                      static_cast<float>(v[2].GetInt()), static_cast<float>(v[3].GetInt())));
    }
}

void MyResources::initLocale() {
    // The emplace below never overwrites, so without this clear a switch from "en" to "ko" would
    // keep the English text of each key that both tables hold.
    _strings.clear();
    const char* locale = getLocaleCode();

    std::string text = FileUtils::getInstance()->getStringFromFile("strings.json");
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (!doc.IsObject()) {
        ENGINE_ASSERT(false, "doc->IsObject()");
    } else {
        // Only the chosen locale's table is read; a key it lacks is not filled in from "en".
        auto table = doc.FindMember(locale);
        if (table != doc.MemberEnd() && table->value.IsObject()) {
            for (auto it = table->value.MemberBegin(); it != table->value.MemberEnd(); ++it) {
                if (!it->value.IsString()) continue;
                _strings.emplace(std::string(it->name.GetString(), it->name.GetStringLength()),
                                 std::string(it->value.GetString(), it->value.GetStringLength()));
            }
        }
    }

    // The fonts are set even when the string table could not be read, so getFont has a font name
    // in either case.
    _fontName = std::strcmp(locale, "ja") == 0 ? kJapaneseTextFont : kTextFont;
    _numFontName = kNumberFont;
}

const char* MyResources::getLocaleCode() const {
    // The user's setting wins over the device: "ko" chosen on a Japanese device gives "ko". An
    // unsupported setting falls through to the device language, and an unsupported device language
    // to "en".
    if (const char* chosen = supportedLocale(languageSetting())) return chosen;
    Application* app = Application::getInstance();
    if (app) {
        if (const char* device = supportedLocale(app->getCurrentLanguageCode())) return device;
    }
    return "en";
}

std::string MyResources::getString(const std::string& key) const {
    auto it = _strings.find(key);
    if (it == _strings.end()) {
        ENGINE_ASSERT(false, "cannot found the string");
        return key;
    }
    return it->second;
}

TTFConfig MyResources::getFont(int size) const {
    return TTFConfig(_fontName, static_cast<float>(size), TTFConfig::GlyphCollection::DYNAMIC, nullptr, false,
                     0);
}

Rect MyResources::get9PatchRect(const std::string& frameName) const {
    auto it = _capInsets.find(frameName);
    if (it == _capInsets.end()) {
        ENGINE_ASSERT(false, "cannot found the 9-patch rect");
        return Rect(0, 0, 0, 0);
    }
    return it->second;
}

Scale9Sprite* MyResources::createScale9Sprite(const std::string& frameName, const Size& size) const {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName(frameName, get9PatchRect(frameName));
    if (!sprite) {
        log("createScale9Sprite: no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    sprite->setContentSize(size);
    return sprite;
}

// Works through references to the slot and its flag, so both getters share this code while each
// keeps its own program. Unreadable source or a failed build ends in the built-in program with
// isDefault set, which tells reloadCustomShader to leave that slot alone.
GLProgram* MyResources::buildShader(GLProgram*& slot, bool& isDefault, const char* fragmentFile,
                                    const char* assertText, const char* recordLabel) {
    // A fallback is not retried: once the built-in program fills the slot, it stays there until
    // destruction.
    if (slot) return slot;
    timeval record;
    start_record(&record);

    std::string source = FileUtils::getInstance()->getStringFromFile(fragmentFile);
    GLProgram* program = nullptr;
    if (!source.empty()) {
        program = GLProgram::createWithByteArrays(GLProgram::getPositionTextureColorNoMVPVertexSource(),
                                                  source.c_str());
    }
    if (!program) {
        ENGINE_ASSERT(false, assertText);
        isDefault = true;
        program =
            GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp);
        ENGINE_ASSERT(program != nullptr, "default shader != nullptr");
    }
    // A missing built-in program leaves the slot empty; a later call tries again.
    if (program) {
        // The slot owns one reference whichever kind of program it holds; the destructor or
        // reloadCustomShader releases it.
        program->retain();
        slot = program;
    }
    end_record(&record, recordLabel);
    return slot;
}

GLProgram* MyResources::getBlurShader() {
    return buildShader(_blurShader, _blurShaderIsDefault, "shaders/blur.frag", "_blurShader != nullptr",
                       "initGLProgram(blur)");
}

GLProgram* MyResources::getInvertShader() {
    return buildShader(_invertShader, _invertShaderIsDefault, "shaders/invert.frag",
                       "_invertShader != nullptr", "initGLProgram(invert)");
}

void MyResources::reloadCustomShader() {
    if (_blurShader && !_blurShaderIsDefault) {
        log("reload shader: blur");
        // Only this object's reference is dropped here. The next getBlurShader call finds the slot
        // empty and compiles a new program, so a pointer fetched earlier is not the current one.
        _blurShader->release();
        _blurShader = nullptr;
    }
    if (_invertShader && !_invertShaderIsDefault) {
        log("reload shader: invert");
        // Rebuilt in place: the nodes that hold the program keep working.
        std::string source = FileUtils::getInstance()->getStringFromFile("shaders/invert.frag");
        // GL names from the lost context mean nothing in the new one, so the object is reset
        // before it compiles and links again.
        _invertShader->reset();
        bool ok = _invertShader->initWithByteArrays(GLProgram::getPositionTextureColorNoMVPVertexSource(),
                                                    source.c_str()) &&
                  _invertShader->link();
        if (ok) {
            // Uniform locations exist only after a successful link, so this step has to come last.
            _invertShader->updateUniforms();
        } else {
            // A program that does not link is as dead as one that does not compile.
            _invertShader->release();
            // With the slot empty, the next getInvertShader call goes through buildShader again,
            // fallback included.
            _invertShader = nullptr;
        }
    }
}

void MyResources::playClickSound() const {
    // The setting is read at each call, so switching effects off silences the very next click.
    if (!soundEffectsOn()) return;
    AudioEngine::getInstance()->playEffect("snds/click.ogg", false, 1.0f, 0.0f, 1.0f);
}

void MyResources::playFanfareSound() const {
    if (!soundEffectsOn()) return;
    AudioEngine::getInstance()->playEffect("snds/fanfare.ogg", false, 1.0f, 0.0f, 1.0f);
}
