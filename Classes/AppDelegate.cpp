/*
 * Takes the app through launch, background and foreground. Launch clears leftover files, fits the
 * view to the screen, runs the title scene and then creates the ad and analytics services. The
 * other two hooks stop or start the director's animation and pause or resume a GameScene found
 * directly under the running scene. Launch and return to the foreground both end by queueing the
 * handling of a pending link.
 */
#include "Classes/AppDelegate.h"

#include "Classes/Downloader.h"
#include "Classes/GameScene.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UnityAds.h"
#include "Classes/UserData.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

engine::Size AppDelegate::designSizeFor(float w, float h) {
    switch (UIHelper::GetScreenStyle(w, h)) {
        case ScreenStyle::NOTCHED:
            return engine::Size(720.f, 1559.f);
        case ScreenStyle::TALL:
            // The width stays 720 and the height keeps the frame's proportions: a tall frame of
            // 1080 x 2160 gives 720 / 1080 * 2160 = 1440. The width must not be 0 here.
            return engine::Size(720.f, 720.f / w * h);
        default:
            return engine::Size(720.f, 1280.f);
    }
}

bool AppDelegate::checkAssets() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = files->getAssetRoot();
    // One file stands for the whole asset set. The root is joined without a separator, so it has
    // to end in one or be empty.
    if (files->isFileExist(root + "strings.json")) return true;
    engine::log("no game assets in %s: the directory is missing or empty",
                root.empty() ? "the current directory" : root.c_str());
    return false;
}

bool AppDelegate::showWriteFailure() {
    if (!engine::Director::getInstance()->getRunningScene()) return false;
    MyResources* res = MyResources::getInstance();
    if (Popup* popup =
            Popup::createWithText(res->getString("save_failed"), res->getString("error"), PopupButtons::OK))
        popup->show(nullptr);
    return true;
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The result is dropped on purpose of the flow: launch goes on without assets, and the log
    // line is the only sign.
    checkAssets();
    // Before anything writes: what a kill left half-written is of no use.
    engine::FileUtils::getInstance()->removeStaleTemporaryFiles();
    Downloader::removeStaleTemporaryFiles();
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view set before launch is kept; only its design size changes.
    if (!view) {
        view = engine::GLView::create("Pulo");
        director->setOpenGLView(view);
    }
    engine::Size frame = view->getFrameSize();
    engine::Size design = designSizeFor(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::GLView::ResolutionPolicy::FIXED_HEIGHT);
    director->setAnimationInterval(1.0 / 60);

    MessageQueue::getInstance();
    MyResources::getInstance();
    // Set before the title scene is created, so a write that fails during that step already
    // reaches the hook, which returns false while no scene runs.
    UserData::getInstance()->onWriteFailed = showWriteFailure;
    director->runWithScene(TitleScene::createScene());
    GooglePlayAds::getInstance();
    UnityAds::getInstance();
    GoogleAnalytics::getInstance();
    // The queue first runs one frame after the first scene has become the running scene.
    MessageQueue::getInstance()->runOnMainThread([] { UserData::getInstance()->handleUrlScheme(""); });
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) {
        ENGINE_ASSERT(scene != nullptr, "running scene is null");
        return;
    }
    // Only direct children are looked at, and the first GameScene ends the search.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* game = dynamic_cast<GameScene*>(child)) {
            game->pause(true);
            break;
        }
    }
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();
    engine::Scene* scene = director->getRunningScene();
    // Unlike the background hook this one does not return without a scene, because the link below
    // must still be queued.
    if (!scene) {
        ENGINE_ASSERT(scene != nullptr, "running scene is null");
    } else {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* game = dynamic_cast<GameScene*>(child)) {
                game->resume(true);
                break;
            }
        }
    }
    // A link that opened the app while it was in the background is handled on return.
    MessageQueue::getInstance()->runOnMainThread([] { UserData::getInstance()->handleUrlScheme(""); });
}
