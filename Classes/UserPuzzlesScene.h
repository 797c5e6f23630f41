#pragma once

#include <string>

#include "Classes/WebViewScene.h"

// The maker's page of puzzles other players have made. Its messages open the puzzle maker or a
// shared puzzle; it is told which of the listed puzzles the player has solved.
class UserPuzzlesScene : public WebViewScene {
public:
    static engine::Scene* createScene();
    static UserPuzzlesScene* create();

    void onEnter() override;
    bool init() override;
    void menuBackCallback(engine::Ref* sender) override;

    void onJsCallback(WebViewScene* scene, std::string message);

private:
    using WebViewScene::init;
};

// The base address of the maker's web pages (no trailing "/"): the stored ad settings' "app_url"
// when it is on one of the maker's hosts, else the built-in address ($PULO_APP_URL when set).
// Read at every call.
std::string getAppUrl();
// The built-in address alone.
std::string getBuiltInAppUrl();

// Opens the shared puzzle of a "play" message (a page's, or a launch link's without "pulo://"):
// the code runs from the tenth character to the first "&" after it, the percent-encoded title
// from the ninth character after that "&".
void changeSceneToGameSceneByUrl(std::string message);
