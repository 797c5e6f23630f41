#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

// A container node with a content size, placed by its bottom-left corner. It never takes
// touches itself; with clipping on it cuts its children to its rectangle.
class Layout : public Node {
public:
    static Layout* create();
    bool init() override;

    Layout();

    void setTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    bool isTouchEnabled() const { return _touchEnabled; }
    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    bool isClippingEnabled() const { return _clipping; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    bool _touchEnabled = false;
    bool _clipping = false;
};

// Pages of its own size side by side; a horizontal swipe turns them. The listeners of what the
// pages hold receive the same touches: nothing here swallows.
class PageView : public Layout {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    // A release that moved the pages by at least this share of a page turns to the next one.
    static constexpr float kTurnThreshold = 0.15f;
    // Seconds of a whole page's scroll after a release.
    static constexpr float kTurnDuration = 0.3f;

    static PageView* create();
    bool init() override;

    PageView();
    ~PageView() override;

    void setContentSize(const Size& size) override;

    void addPage(Layout* page);
    void removePage(Layout* page);
    const std::vector<Layout*>& getPages() const { return _pages; }
    Layout* getPage(int index) const;
    // -1 with no pages.
    int getCurrentPageIndex() const { return _pages.empty() ? -1 : _currentIndex; }
    Layout* getCurrentPage() const { return getPage(getCurrentPageIndex()); }

    // Clamps the index to the pages; nothing with no pages. 0 s is immediate. Fires no event.
    void scrollToPage(int index, float seconds = kTurnDuration);

    // Called with the page view after every swipe that changed the page (index already updated).
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    // The node that holds the pages and moves.
    Node* getInnerContainer() const { return _container; }
    bool isDragging() const { return _trackedTouch != nullptr; }

    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    void layoutPages();
    float offsetOfPage(int index) const { return -index * _contentSize.width; }

    Node* _container = nullptr;   // a child
    std::vector<Layout*> _pages;  // retained, children of the container
    int _currentIndex = 0;
    Touch* _trackedTouch = nullptr;
    EventCallback _eventCallback;
};

}  // namespace engine
