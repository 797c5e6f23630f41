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

// Opens the shared puzzle of a "play" message (a page's, or a launch link's without "pulo://"):
// the code runs from the tenth character to the first "&" after it, the percent-encoded title
// from the ninth character after that "&".
void changeSceneToGameSceneByUrl(std::string message);
