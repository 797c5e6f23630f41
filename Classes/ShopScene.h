#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/logic/Catalogue.h"
#include "Classes/logic/TapTracker.h"
#include "engine/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Scene;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine
class WebViewScene;

// The catalogue screen: the bar, the banner and the list of catalogue entries. A tap opens the
// entry's page; a page's "download" marks the entry taken and adds its package to the list.
class ShopScene : public engine::LayerColor {
public:
    using Item = Catalogue::Item;

    // Null when the screen cannot be built; the caller then stays where it is.
    static engine::Scene* createScene();
    static ShopScene* create();

    ~ShopScene() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool init() override;

    // Starts the catalogue download behind the busy overlay.
    void prepareResources();
    // Reads the stored catalogue into _items, fetches its pictures, then calls done (main thread).
    void parseItems(std::function<void()> done);
    // The banner and the list from _items.
    void createItemsView();

    bool onScrollViweTouchBegan(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchMoved(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchEnded(engine::Touch* touch, engine::Event* event);
    void onScrollViweTouchCancelled(engine::Touch* touch, engine::Event* event);

    void menuBackCallback(engine::Ref* sender);
    void menuShowSettingsCallback(engine::Ref* sender);

    // The page callback of an entry's page (main thread, once per page message).
    void onPageMessage(WebViewScene* page, const std::string& itemId, const std::string& message);

    const std::vector<Item>& getItems() const { return _items; }
    const std::vector<engine::Node*>& getCells() const { return _cells; }
    engine::ScrollView* getScrollView() const { return _scrollView; }
    engine::Node* getBar() const { return _bar; }
    engine::Node* getTopBackdrop() const { return _topBackdrop; }
    engine::Sprite* getBanner() const { return _banner; }

private:
    // Darkens a cell and remembers each node's own colour, so the release restores it exactly.
    void darkenCell(engine::Node* cell);
    void restoreCell();
    engine::Node* buildCell(const Item& item, float width);

    engine::ScrollView* _scrollView = nullptr;
    std::vector<Item> _items;
    std::vector<engine::Node*> _cells;
    int _touchedIndex = -1;
    TapTracker _touchMoved;
    std::vector<std::pair<engine::Node*, engine::Color3B>> _tintedColors;
    std::vector<std::shared_ptr<ItemInfo>> _itemInfos;
    bool _resourcesPrepared = false;
    bool _showDownloadedPopup = false;

    engine::Node* _bar = nullptr;
    engine::Node* _topBackdrop = nullptr;
    engine::Sprite* _banner = nullptr;
    // Downloads and queued tasks that outlive the screen find out here that it has gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
