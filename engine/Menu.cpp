/*
 * Tracks one touch at a time over a set of items and activates the item under it on release. A
 * touch that begins on an enabled, visible item is claimed; moves shift the selection, and the end
 * clears it before running the item. The selected item is retained while selected. Leaving the
 * scene, cancelling, or removing the selected item all go through stopTracking, so no later event
 * of that touch has an effect.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Touch.h"

namespace engine {

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createWith<Menu>(items);
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2::kZero);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers capture a bare this, so the listener must not call them after the menu is gone.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

Menu::~Menu() {
    stopTracking();
}

static bool visibleUpToRoot(const Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    return getItemForLocation(touch->getLocation());
}

MenuItem* Menu::getItemForLocation(const Vec2& location) const {
    // Front-most first: children are kept in drawing order.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden ancestors count too: an item whose own flag is visible can't be hit while a
        // parent is hidden.
        if (!item || !item->isEnabled() || !visibleUpToRoot(item)) continue;
        // Tested in the item's own space, where its box runs from (0, 0) to its content size.
        Vec2 local = item->convertToNodeSpace(location);
        Rect r(0, 0, item->getContentSize().width, item->getContentSize().height);
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

// Takes null for a touch that has slid off the items. Staying on the same item returns early, so
// moves don't call selected again.
void Menu::setSelected(MenuItem* item) {
    if (item == _selectedItem) return;
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->release();
    }
    _selectedItem = item;
    if (_selectedItem) {
        _selectedItem->retain();
        _selectedItem->selected();
    }
}

void Menu::stopTracking() {
    _trackedTouch = nullptr;
    if (_selectedItem) {
        MenuItem* item = _selectedItem;
        // Cleared before the calls below, so if unselected leads back here, the item isn't
        // released twice.
        _selectedItem = nullptr;
        item->unselected();
        item->release();
    }
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is tracked.
    if (_trackedTouch || !_enabled || !visibleUpToRoot(this)) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    _trackedTouch = touch;
    setSelected(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch != _trackedTouch) return;
    setSelected(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch != _trackedTouch) return;
    // The item under the release, which need not be where the last move left the touch.
    MenuItem* item = itemForTouch(touch);
    // stopTracking gives up the menu's reference, so the item needs one of its own to last through
    // activate.
    if (item) item->retain();
    stopTracking();
    if (item) {
        // Keep the menu alive too: the callback may rebuild the screen around it.
        retain();
        item->activate();
        item->release();
        release();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch != _trackedTouch) return;
    stopTracking();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Done before the removal, while the item is still a child, and it drops the touch as well as
    // the selection.
    if (child && child == _selectedItem) stopTracking();
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    stopTracking();
    Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Widths 100 and 50 with
    // padding 10 total 160, so x starts at -80 and the positions are -30 and 55. Hidden children
    // take up room too.
    float width = -padding;
    for (Node* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : _children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
    // Starts at the top and goes down, so the first child is highest: heights 40 and 20 with
    // padding 10 give 15 and -25.
    float y = height / 2;
    for (Node* child : _children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

}  // namespace engine
