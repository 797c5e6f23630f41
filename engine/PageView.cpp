/*
 * Shows pages in a row inside one moving container node, and turns a touch drag into a scroll that
 * settles on a page. The pages sit at fixed multiples of the view's width, so scrolling changes
 * only the container's x, which a drag keeps between 0 and the last page's negative offset.
 * Touches arrive through the listener made in init, and a release ends in scrollToPage, the same
 * path that callers use. The scroll action carries a tag, so a relayout, a new touch or another
 * scroll can stop it first.
 */
#include "engine/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Clipping.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Touch.h"

namespace engine {

namespace {
const int kScrollTag = 0x9a6e;
}

// --- Layout ---

Layout* Layout::create() {
    return createWith<Layout>();
}

Layout::Layout() = default;

bool Layout::init() {
    return Node::init();
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // The scope object has to live until the function returns, so that it covers the children
    // drawn by Node::visit.
    ScissorScope scissor(renderer, worldRectOf(*this, _contentSize), _clipping);
    Node::visit(renderer, parentTransform, parentFlags);
}

// --- PageView ---

PageView* PageView::create() {
    return createWith<PageView>();
}

PageView::PageView() {
    _clipping = true;
}

PageView::~PageView() {
    // Balances the retain in addPage; a page taken out by removePage has been released there and
    // is no longer in the list.
    for (Layout* page : _pages) page->release();
}

bool PageView::init() {
    if (!Layout::init()) return false;
    _container = Node::create();
    if (!_container) return false;
    Node::addChild(_container);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t, false); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t, true); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PageView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // The size may be set before init has made the container.
    if (_container) layoutPages();
}

void PageView::layoutPages() {
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        _pages[i]->setPosition(Vec2(static_cast<float>(i) * _contentSize.width, 0));
    }
    // A running scroll aims at an offset worked out from the old width or page list. Page 2 sits
    // at -600 with a width of 300 but at -800 with 400, so the action is stopped and the container
    // placed directly.
    _container->stopActionByTag(kScrollTag);
    _container->setPosition(Vec2(offsetOfPage(getCurrentPageIndex() < 0 ? 0 : _currentIndex), 0));
}

void PageView::addPage(Layout* page) {
    // A page is listed once at most, which keeps one retain matched by one release.
    if (!page || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) return;
    page->retain();
    _pages.push_back(page);
    page->setIgnoreAnchorPointForPosition(false);
    page->setAnchorPoint(Vec2::kZero);
    _container->addChild(page);
    layoutPages();
}

void PageView::removePage(Layout* page) {
    auto it = std::find(_pages.begin(), _pages.end(), page);
    if (it == _pages.end()) return;
    _pages.erase(it);
    // The view's own reference keeps the page alive through removeChild until the release below.
    _container->removeChild(page, true);
    page->release();
    // With three pages and index 2, removing one leaves index 1. With none left the index rests at
    // 0, and getCurrentPageIndex reports -1.
    if (_currentIndex >= static_cast<int>(_pages.size())) {
        _currentIndex = std::max(0, static_cast<int>(_pages.size()) - 1);
    }
    layoutPages();
}

Layout* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return nullptr;
    return _pages[index];
}

void PageView::scrollToPage(int index, float seconds) {
    if (_pages.empty()) return;
    index = std::max(0, std::min(index, static_cast<int>(_pages.size()) - 1));
    _currentIndex = index;
    _container->stopActionByTag(kScrollTag);
    Vec2 target(offsetOfPage(index), 0);
    if (seconds <= 0.f) {
        _container->setPosition(target);
        return;
    }
    Action* move = EaseOut::create(MoveTo::create(seconds, target), 2.f);
    move->setTag(kScrollTag);
    _container->runAction(move);
}

bool PageView::onTouchBegan(Touch* touch) {
    if (_trackedTouch || _pages.empty()) return false;
    // The view's own flag says nothing about a hidden ancestor, so the whole parent chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local)) return false;
    _container->stopActionByTag(kScrollTag);
    _trackedTouch = touch;
    return true;
}

void PageView::onTouchMoved(Touch* touch) {
    if (touch != _trackedTouch) return;
    // Both points are converted to node space, so the drag follows the finger even when the view
    // is scaled.
    float dx =
        convertToNodeSpace(touch->getLocation()).x - convertToNodeSpace(touch->getPreviousLocation()).x;
    float lo = offsetOfPage(static_cast<int>(_pages.size()) - 1);
    // Three pages of width 300 give lo = -600: a drag to -620 stops at -600, and one to 20 stops
    // at 0.
    float x = std::min(0.f, std::max(lo, _container->getPositionX() + dx));
    _container->setPosition(Vec2(x, 0));
}

void PageView::onTouchEnded(Touch* touch, bool cancelled) {
    if (touch != _trackedTouch) return;
    _trackedTouch = nullptr;
    const float width = _contentSize.width;
    int old = _currentIndex;
    int target = old;
    if (!cancelled && width > 0) {
        float x = _container->getPositionX();
        float moved = x - offsetOfPage(old);  // negative: dragged towards the next page
        target = static_cast<int>(std::lround(-x / width));
        // With width 300, a drag from page 0 to x = -60 still rounds to page 0, but 60 passes the
        // threshold of 45 and turns to page 1. A drag that already rounds to another page keeps
        // that result.
        if (target == old && std::fabs(moved) >= width * kTurnThreshold) {
            target = moved < 0 ? old + 1 : old - 1;
        }
    }
    target = std::max(0, std::min(target, static_cast<int>(_pages.size()) - 1));
    float distance = width > 0 ? std::fabs(_container->getPositionX() - offsetOfPage(target)) / width : 0;
    // A short way back still takes 0.3 of the full duration, and more than a page takes no longer
    // than one page. No distance at all means no action.
    scrollToPage(target, distance > 0 ? kTurnDuration * std::min(1.f, std::max(0.3f, distance)) : 0.f);
    if (target != old && _eventCallback) {
        // The callback may drop the last outside reference to this view; the extra one keeps it
        // alive until the call returns.
        retain();
        _eventCallback(this, EventType::TURNING);
        release();
    }
}

void PageView::onExit() {
    // A touch left tracked here would make onTouchBegan refuse new touches once the view is shown
    // again.
    _trackedTouch = nullptr;
    Layout::onExit();
}

}  // namespace engine
