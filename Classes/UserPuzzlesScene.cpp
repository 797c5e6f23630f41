#include "Classes/UserPuzzlesScene.h"

#include "Classes/AdProbs.h"
#include "Classes/DrawScene.h"
#include "Classes/GameScene.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/Board.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleFacts.h"
#include "Classes/logic/PuzzleProgress.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "platform/WebView.h"

using namespace engine;

namespace {

void showError(const char* textKey) {
    MyResources* res = MyResources::getInstance();
    if (Popup* popup =
            Popup::createWithText(res->getString(textKey), res->getString("error"), PopupButtons::OK))
        popup->show(nullptr);
}

// The board side of a "make" message: digits from index 10, read as a C conversion would but
// never past a few digits, so no text can overflow it. 0 when there are none.
int makeSize(const std::string& message) {
    // The characters 1 and 5 give 0 * 10 + 1 = 1, then 1 * 10 + 5 = 15. A fourth digit is not
    // read, so "1500" gives 150, which isBoardSide refuses.
    int value = 0;
    for (size_t i = 10, n = 0; i < message.size() && n < 3; ++i, ++n) {
        const char c = message[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): launch links hand over the message by value
void changeSceneToGameSceneByUrl(std::string message) {
    // With "ab" at index 9 and "&" at 11, the code is the 11 - 9 = 2 characters from 9 and the
    // title starts at 11 + 9 = 20.
    const size_t amp = message.size() > 9 ? message.find('&', 9) : std::string::npos;
    std::string code;
    std::string title;
    bool named = message.size() > 9;
    if (named) code = message.substr(9, amp == std::string::npos ? std::string::npos : amp - 9);
    if (amp != std::string::npos) {
        // Fewer than eight characters after the "&" leave no place for a title, and the whole
        // message is refused. Exactly eight give an empty title, which is accepted.
        if (amp + 9 > message.size())
            named = false;
        else
            title = urldecode2(message.c_str() + amp + 9);
    }
    Scene* scene = nullptr;
    if (named && !code.empty())
        scene = GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, code, title, nullptr);
    // An empty code, a cut-off title part and a failed game scene all end here: the popup shows
    // and the current scene stays.
    if (!scene) {
        showError("cannot_show_puzzle");
        return;
    }
    Director::getInstance()->replaceScene(TransitionSlideInR::create(0.2f, scene));
}

Scene* UserPuzzlesScene::createScene() {
    UserPuzzlesScene* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

UserPuzzlesScene* UserPuzzlesScene::create() {
    return createWith<UserPuzzlesScene>();
}

bool UserPuzzlesScene::init() {
    const std::string url = getAppUrl() + "/puzzles?lang=" + MyResources::getInstance()->getLocaleCode();
    // The lambda is stored in this same object, so the captured this lasts as long as the callback
    // does.
    return WebViewScene::init(
        url, [this](WebViewScene* scene, std::string message) { onJsCallback(scene, std::move(message)); });
}

void UserPuzzlesScene::onEnter() {
    // Past WebViewScene::onEnter on purpose: this page sends its own screen name, not "/webview".
    LayerColor::onEnter();  // NOLINT(bugprone-parent-virtual-call)
    GoogleAnalytics::getInstance()->setScreenName("/userpuzzles");
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the page's message is handed over by value
void UserPuzzlesScene::onJsCallback(WebViewScene* scene, std::string message) {
    if (message.compare(0, 4, "make") == 0) {
        const int size = message.size() > 10 ? makeSize(message) : 0;
        if (!Board::isValidSide(size)) {
            showError("error_desc");
            return;
        }
        Scene* maker = DrawScene::createScene(size);
        if (!maker) {
            showError("cannot_show_puzzle");
            return;
        }
        Director::getInstance()->replaceScene(TransitionSlideInR::create(0.2f, maker));
        return;
    }
    if (message.compare(0, 6, "loaded") == 0) {
        if (message.size() <= 12) return;
        ValueMap& data = UserData::getInstance()->loadDataForPkg(PuzzleFacts::kUserPuzzlesPackage);
        size_t start = 12;
        while (start <= message.size()) {
            size_t end = message.find(':', start);
            if (end == std::string::npos) end = message.size();
            const std::string code = message.substr(start, end - start);
            start = end + 1;
            // Only code text reaches the page's script, so it cannot end the string it sits in.
            if (!PuzzleCode::isInAlphabet(code)) continue;
            if (!PuzzleProgress::hasEntry(data, code) || !PuzzleProgress::entryOf(data, code).cleared)
                continue;
            if (scene && scene->getWebView())
                scene->getWebView()->evaluateJS("addSolvedPuzzle('" + code + "')");
        }
        return;
    }
    if (message.compare(0, 4, "play") == 0) changeSceneToGameSceneByUrl(message);
}

// Unlike the base class, this takes no step back in the page's history. beginLeaving lets one call
// through, so a second press during the transition does not start another.
void UserPuzzlesScene::menuBackCallback(Ref*) {
    if (!beginLeaving()) return;
    if (_webView) _webView->stopLoading();
    // A fresh title screen (current continue button and strip) that takes the whole stack, so
    // round trips through the page do not pile up title screens beneath it.
    if (Scene* title = TitleScene::createScene())
        Director::getInstance()->replaceAllScenes(TransitionSlideInL::create(0.2f, title));
}
