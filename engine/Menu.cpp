#include "engine/Menu.h"

#include <new>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Touch.h"

namespace engine {

// ---- MenuItem ----

MenuItem::MenuItem() { _anchorPoint = Vec2(0.5f, 0.5f); }

MenuItem::~MenuItem() = default;

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    _callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may drop the last other reference to the item (a popup closing itself).
    retain();
    Callback cb = _callback;
    cb(this);
    release();
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width,
                _contentSize.height);
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       Callback callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          Callback callback) {
    if (!normal) return false;
    if (!initWithCallback(std::move(callback))) return false;
    _normal = normal;
    _selectedImage = selected;
    _disabled = disabled;
    placeImage(_normal);
    placeImage(_selectedImage);
    placeImage(_disabled);
    setContentSize(_normal->getContentSize());
    updateImagesVisibility();
    return true;
}

void MenuItemSprite::placeImage(Node* image) {
    if (!image) return;
    // The images fill the item from its bottom-left corner, whatever their own anchor.
    const Size s = image->getContentSize();
    const Vec2 a = image->getAnchorPoint();
    if (image->isIgnoreAnchorPointForPosition()) {
        image->setPosition(Vec2::ZERO);
    } else {
        image->setPosition(Vec2(s.width * a.x, s.height * a.y));
    }
    addChild(image);
}

void MenuItemSprite::updateImagesVisibility() {
    if (!_enabled && _disabled) {
        _normal->setVisible(false);
        if (_selectedImage) _selectedImage->setVisible(false);
        _disabled->setVisible(true);
        return;
    }
    if (_disabled) _disabled->setVisible(false);
    if (_selected && _selectedImage) {
        _normal->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normal->setVisible(true);
        if (_selectedImage) _selectedImage->setVisible(false);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    for (Node* image : {_normal, _selectedImage, _disabled}) {
        if (image) image->setOpacity(opacity);
    }
}

void MenuItemSprite::setColor(const Color3B& color) {
    Node::setColor(color);
    for (Node* image : {_normal, _selectedImage, _disabled}) {
        if (image) image->setColor(color);
    }
}

// ---- Menu ----

Menu::Menu() = default;

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithArray(std::initializer_list<MenuItem*> items) {
    return createWithItems(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) { return createWith<Menu>(items); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2::ZERO);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    _listener->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                       this);
    return true;
}

static bool visibleUpTheTree(const Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::getItemForLocation(const Vec2& worldPoint) const {
    // Front-most first: the last child in drawing order wins.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled() || !visibleUpTheTree(item)) continue;
        const Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& s = item->getContentSize();
        if (Rect(0.f, 0.f, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    if (_tracking || !_enabled || !visibleUpTheTree(this)) return false;
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (!item) return false;
    _tracking = true;
    _selectedItem = item;
    _selectedItem->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!_tracking) return;
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!_tracking) return;
    _tracking = false;
    MenuItem* item = _selectedItem;
    _selectedItem = nullptr;
    if (!item) return;
    // The callback may remove the menu; keep both until it returns.
    retain();
    item->retain();
    item->unselected();
    if (getItemForLocation(touch->getLocation()) == item) item->activate();
    item->release();
    release();
}

void Menu::touchCancelled(Touch*) {
    if (!_tracking) return;
    _tracking = false;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
}

void Menu::onExit() {
    // A menu taken off the screen mid-touch forgets the touch.
    if (_tracking) touchCancelled(nullptr);
    Layer::onExit();
}

}  // namespace engine
