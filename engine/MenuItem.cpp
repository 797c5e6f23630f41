/*
 * Implements the tappable entries of a menu: a base item that holds a callback and pressed and
 * enabled flags, and three kinds that show those flags through child nodes. A press goes through
 * selected(), unselected() and activate(), and each override updates the base flags as well as
 * what is drawn. The image, label and toggle items take their content size from a child, and that
 * size is also their touch area. Child nodes are owned through the child list, while the toggle
 * holds an extra reference to each sub-item.
 */
#include "engine/MenuItem.h"

#include "engine/base/Log.h"

namespace engine {

// --- MenuItem ---

MenuItem::MenuItem() {
    // A plain Node has anchor (0, 0); an item is placed, scaled and rotated about its centre.
    _anchorPoint = Vec2(0.5f, 0.5f);
}

MenuItem* MenuItem::create(Callback callback) {
    return createWith<MenuItem>(std::move(callback));
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    _callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may drop the last other reference to the item (a rebuilt menu).
    Callback callback = _callback;
    // The retain must come before the call and the release after it, with no member touched once
    // released. Running the local copy also lets the callback replace _callback without destroying
    // the function being run.
    retain();
    callback(this);
    release();
}

// Uses position, anchor and size only; scale and rotation are left out. An item at (100, 50) with
// size 40 x 20 and anchor (0.5, 0.5) gives (80, 40, 40, 20).
Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return createWith<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    ENGINE_ASSERT(normal != nullptr, "MenuItemSprite needs a normal image");
    if (!normal) return false;
    // Only the normal image is required. A null selected or disabled image equals its empty slot,
    // so replaceImage returns at once.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps the child behind one of the three image slots. The slot is a reference to the member, so
// it is updated before updateImagesVisibility() reads all three.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int z) {
    if (image == slot) return;
    // The child list holds the item's reference to the old image, so this may destroy it; the slot
    // is overwritten straight after.
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // Puts the image's bottom-left corner on the item's, so images of different sizes line up
        // there and not at their centres.
        image->setAnchorPoint(Vec2::kZero);
        image->setPosition(Vec2::kZero);
        addChild(image, z);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normal, image, 0);
    // A null image empties the slot but keeps the last size.
    if (_normal) setContentSize(_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image, 0);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabled, image, 0);
}

// Picks one image from the flags and hides the others. Disabled wins over selected: a disabled
// item without a disabled image shows the normal one even while _selected is true.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normal;
    if (!_enabled) {
        if (_disabled) shown = _disabled;
    } else if (_selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* image : {_normal, _selectedImage, _disabled}) {
        if (image) image->setVisible(image == shown);
    }
}

void MenuItemSprite::selected() {
    // The base call sets the flag that updateImagesVisibility() reads, so it has to come first.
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
    // Node only stores the value for itself, so each image is passed it, hidden ones included;
    // they then match when shown.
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

// --- MenuItemLabel ---

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    return createWith<MenuItemLabel>(label, std::move(callback));
}

bool MenuItemLabel::init(Node* label, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    ENGINE_ASSERT(label != nullptr, "MenuItemLabel needs a label");
    if (!label) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Setting the same label again must stop here, or it would be removed and possibly destroyed
    // before being added back.
    if (label == _label) return;
    if (_label) removeChild(_label, true);
    _label = label;
    if (!_label) return;
    _label->setAnchorPoint(Vec2::kZero);
    _label->setPosition(Vec2::kZero);
    addChild(_label);
    // The size is copied at this moment; a null label returns earlier and leaves the old size.
    setContentSize(_label->getContentSize());
}

// Grows about the item's centre: the item is anchored there.
void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    setScale(kPressedScale);
}

void MenuItemLabel::unselected() {
    MenuItem::unselected();
    // Has no enabled check, so an item disabled during a press still shrinks back when the press
    // ends.
    setScale(1.f);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Needed for more than speed: a second disable would save the grey as _enabledColor, and
    // enabling would then restore grey.
    if (enabled == _enabled) return;
    if (_label) {
        if (enabled) {
            _label->setColor(_enabledColor);
        } else {
            _enabledColor = _label->getColor();
            _label->setColor(Color3B(126, 126, 126));
        }
    }
    MenuItem::setEnabled(enabled);
}

void MenuItemLabel::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (_label) _label->setOpacity(opacity);
}

void MenuItemLabel::setColor(const Color3B& color) {
    Node::setColor(color);
    if (_label) _label->setColor(color);
}

// --- MenuItemToggle ---

MenuItemToggle* MenuItemToggle::createWithItems(Callback callback, const std::vector<MenuItem*>& items) {
    return createWith<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(Callback callback, const std::vector<MenuItem*>& items) {
    if (!initWithCallback(std::move(callback))) return false;
    for (MenuItem* item : items) addSubItem(item);
    // With no items the range check in setSelectedIndex() makes this do nothing.
    setSelectedIndex(0);
    return true;
}

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain in addSubItem(); the child list's own reference is released by ~Node.
    for (MenuItem* item : _subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    _subItems.push_back(item);
    addChild(item);
    // Sub-items start hidden; the first one is then selected, which shows it and sizes the toggle.
    item->setVisible(false);
    if (_subItems.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

// Choosing the current index again is allowed: the item is hidden, shown and laid out afresh.
void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= _subItems.size()) return;
    if (MenuItem* old = getSelectedItem()) {
        // A sub-item switched away during a press would otherwise keep its pressed look until
        // shown again.
        if (old->isSelected()) old->unselected();
        old->setVisible(false);
    }
    _selectedIndex = index;
    MenuItem* item = _subItems[index];
    item->setVisible(true);
    const Size& s = item->getContentSize();
    setContentSize(s);
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centres the sub-item in a toggle of its own size: 40 x 20 puts it at (20, 10).
    item->setPosition(Vec2(s.width / 2, s.height / 2));
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
    if (!_enabled) return;
    if (!_subItems.empty()) {
        // Moves on before the callback runs, so the callback reads the new index. It wraps at the
        // end: with three items, index 2 becomes (2 + 1) % 3 = 0.
        setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size()));
    }
    MenuItem::activate();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are included, so the next one shown already has the right state.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

void MenuItemToggle::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    for (MenuItem* item : _subItems) item->setOpacity(opacity);
}

void MenuItemToggle::setColor(const Color3B& color) {
    Node::setColor(color);
    for (MenuItem* item : _subItems) item->setColor(color);
}

}  // namespace engine
