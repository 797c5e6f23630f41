#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Layer.h"

namespace engine {
class Image;
class Label;
class PageView;
class Scene;
class Sprite;
}  // namespace engine

class Package;

// The browser of one package: pages of twelve puzzle panels, a ribbon with the cleared count and
// page dots. A tapped panel opens the puzzle on the play screen.
class PackageScene : public engine::LayerColor {
public:
    static constexpr int kPanelsPerPage = 12;
    static constexpr float kThumbSize = 125.f;

    // Opens the package with its pictures; null when it cannot be opened.
    static engine::Scene* createScene(const std::string& pkgName);
    static engine::Scene* createScene(std::shared_ptr<Package> pkg);
    static PackageScene* create(std::shared_ptr<Package> pkg);

    PackageScene() = default;
    ~PackageScene() override;
    void onEnter() override;
    virtual bool init(std::shared_ptr<Package> pkg);

    bool genSprites();
    engine::Node* createPicturePanel(int index);
    void pageViewEvent(engine::Ref* sender);
    void openGameScene(const std::string& name, const std::string& title, engine::Image* image);
    void menuBackCallback(engine::Ref* sender);
    void menuShowSettingsCallback(engine::Ref* sender);

    // The key of the page last shown: the package name followed by ".page".
    static std::string pageKey(const std::string& pkgName) { return pkgName + ".page"; }

    engine::PageView* getPageView() const { return _pageView; }
    const std::vector<engine::Sprite*>& getSprites() const { return _sprites; }
    const std::vector<std::pair<engine::Sprite*, engine::Sprite*>>& getDots() const { return _dots; }
    engine::Label* getProgressLabel() const { return _progressLabel; }

private:
    void tapFlow(int index);

    std::shared_ptr<Package> _package;
    std::vector<engine::Sprite*> _sprites;  // retained
    engine::Label* _progressLabel = nullptr;
    std::vector<std::pair<engine::Sprite*, engine::Sprite*>> _dots;
    engine::PageView* _pageView = nullptr;
    // Callbacks that may outlive the screen check this flag.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
