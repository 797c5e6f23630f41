#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/logic/TapTracker.h"
#include "engine/Layer.h"

namespace engine {
class Event;
class MenuItem;
class MenuItemToggle;
class Scene;
class ScrollView;
class Touch;
}  // namespace engine

class Package;

// The app's Java side: whether an app of that id is installed, and sending the player to its
// install page. False / nothing when the Java method is missing.
bool app_installed(const char* packageId);
void install_app(const char* packageId);
extern "C" {
bool fendal_installed();
void install_fendal();
}

// The home screen: the top buttons, the play and start/continue buttons, the package strip and
// the animated background. Its update also runs the closures queued with runOnTitleScene.
class TitleScene : public engine::LayerColor {
public:
    // Strip layout.
    static constexpr float kStripHeight = 290.f;
    static constexpr float kButtonSize = 180.f;
    static constexpr float kButtonPitch = 206.f;
    static constexpr float kButtonGap = 26.f;
    // A strip touch that moved horizontally by more than this is a drag, not a tap.
    static constexpr float kTapSlop = 20.f;
    static constexpr float kBgSquareGrid = 75.f;
    // Taps of the social-page button this close together count once.
    static constexpr double kSocialDebounceSeconds = 2.0;

    static TitleScene* create();
    static engine::Scene* createScene();
    // Any thread. The closure runs on the main thread in the update of the next title scene that
    // runs; it must not queue another closure from inside (the queue's mutex is held meanwhile).
    static void runOnTitleScene(std::function<void(TitleScene*)> fn);
    // The title scene being shown, if any.
    static TitleScene* getCurrentTitleScene() { return _currentTitleScene; }

    ~TitleScene() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;

    void setVisibleGpgMedalButton(bool visible);

    // The package strip.
    void updatePackages();
    void downloadPkgsAndInit();
    void openPackage(std::shared_ptr<Package> pkg);
    bool onScrollViweTouchBegan(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchMoved(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchEnded(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchCancelled(engine::Touch* touch, engine::Event* event);

    // Menu handlers.
    void menuShowHelpCallback(engine::Ref* sender);
    void menuShowAchievements(engine::Ref* sender);
    void menuGooglePlayGame(engine::Ref* sender);
    void menuShowSettingsCallback(engine::Ref* sender);
    void menuContinueGameCallback(engine::Ref* sender);
    void menuGoShopCallback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);

    // The label key of the green button: "start" or "continue".
    const std::string& getStartKey() const { return _startKey; }
    const std::vector<std::shared_ptr<Package>>& getPackages() const { return _packages; }
    const std::vector<engine::Node*>& getPkgButtons() const { return _pkgButtons; }
    engine::ScrollView* getScrollView() const { return _scrollView; }
    engine::MenuItemToggle* getBatteryToggle() const { return _batteryToggle; }
    bool isDownloadingPkgs() const { return _downloadingPkgs; }

    static float _scrollViewOffset;

    std::function<void()> initPkgs;

private:
    TitleScene() = default;

    void buildMenus(float w, float h);
    void buildPlayButtons(float w, float h);
    void buildStrip(float w, float h);
    void fetchCatalogue();
    void onBatteryToggled();
    void onSocialButton();
    void showExitPopup();
    void releasePressedButton();
    void runScene(engine::Scene* scene, bool push);

    std::vector<std::shared_ptr<Package>> _packages;
    std::vector<engine::Node*> _pkgButtons;
    int _pressedPkgIndex = -1;
    // The strip touch's horizontal travel, which tells its tap from a drag.
    TapTracker _touchMoveDistance;
    engine::ScrollView* _scrollView = nullptr;
    std::vector<std::string> _pkgIds;
    bool _downloadingPkgs = false;
    engine::MenuItem* _gpgMedalButton = nullptr;
    engine::MenuItemToggle* _batteryToggle = nullptr;
    std::string _startKey = "start";
    // Completions that outlive this scene check this flag, never the pointer.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // When the social button last opened the page.
    std::optional<std::chrono::steady_clock::time_point> _lastSocialTap;

    static TitleScene* _currentTitleScene;
    static float _bgSquareTimer;
    static std::vector<std::function<void(TitleScene*)>> _pendingClosures;
    static std::mutex _pendingClosuresMutex;
};
