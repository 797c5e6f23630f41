#include "engine/Application.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* s_instance = nullptr;
}

Application* Application::getInstance() {
    return s_instance;
}

Application::Application() {
    ENGINE_ASSERT(s_instance == nullptr, "only one application may exist");
    s_instance = this;
}

Application::~Application() {
    // Compared first, so destroying an unregistered object leaves the registered one in place.
    if (s_instance == this) s_instance = nullptr;
}

std::string Application::getCurrentLanguageCode() const {
    if (!_languageCode.empty()) return _languageCode;
    // POSIX locale names start with the language: "ko_KR.UTF-8".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string code;
        for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        }
        // Values without a two-letter language fall through to the next variable: LC_ALL=C gives
        // "c" and is passed over, then LANG=ko_KR.UTF-8 gives "ko".
        if (code.size() == 2) return code;
    }
    return "en";
}

}  // namespace engine
