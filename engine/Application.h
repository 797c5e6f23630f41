#pragma once

#include <string>

namespace engine {

// The game's application delegate derives from this; constructing it registers the instance.
class Application {
public:
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The launch hook: set up the view and run the first scene.
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Two-letter lower-case code ("en", "ko", "ja"...). Defaults from the environment's locale.
    std::string getCurrentLanguageCode() const;
    void setCurrentLanguageCode(const std::string& code) { _languageCode = code; }

private:
    std::string _languageCode;
};

}  // namespace engine
