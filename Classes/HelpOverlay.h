#pragma once

#include <utility>
#include <vector>

#include "Classes/Popup.h"

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine

// The rules, six full-screen pages over a dimming layer that the player swipes through: four
// rule pages, the settings button and rows, and a last page with a play button. onHidden(ok) is
// true when it was left through that play button (or the OK key), false with back.
class HelpOverlay : public Popup {
public:
    static constexpr int kPageCount = 6;

    static HelpOverlay* create();

    HelpOverlay();
    ~HelpOverlay() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    void showContentAndBg() override;
    bool hide(bool ok, bool immediately) override;

    void menuCloseCallback(engine::Ref* sender);
    void pageViewEvent(engine::Ref* sender);

    // For tests.
    const std::vector<engine::Node*>& getFadeNodes() const { return _fadeNodes; }
    const std::vector<std::pair<engine::Sprite*, engine::Sprite*>>& getPageDots() const { return _pageDots; }
    engine::Node* getPageView() const { return _pageView; }
    engine::Node* getPlayButton() const { return _playButton; }
    engine::Node* getBackButton() const { return _backButton; }

private:
    void addFade(engine::Node* node) { _fadeNodes.push_back(node); }

    std::vector<engine::Node*> _fadeNodes;
    std::vector<std::pair<engine::Sprite*, engine::Sprite*>> _pageDots;
    engine::Node* _pageView = nullptr;
    engine::Node* _playButton = nullptr;
    engine::Node* _backButton = nullptr;
};
