#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Layer.h"
#include "engine/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

// A tappable node of a Menu. Its rect is (position - anchor x size, size) in the parent's space.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    MenuItem();
    ~MenuItem() override;

    bool initWithCallback(Callback callback);
    void setCallback(Callback callback) { _callback = std::move(callback); }

    // Calls the callback with the item as sender (only while enabled).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }

    Rect rect() const;

protected:
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// An item drawn by image nodes (sprite frames, or nine-slices with children): the normal image,
// the selected one (the normal one when there is none) and the disabled one. The content size
// is the normal image's. Opacity and colour go to the images.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

private:
    void placeImage(Node* image);
    void updateImagesVisibility();

    // Children of the item (the scene graph owns them).
    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

// Holds menu items and turns touches into selected / unselected / activate. One swallowing
// scene-graph touch listener, following one touch at a time. Positioned by its bottom-left
// corner, at (0, 0) by default.
class Menu : public Layer {
public:
    static Menu* create();
    template <class... Items>
    static Menu* create(MenuItem* item, Items*... items) {
        return createWithArray({item, static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithArray(std::initializer_list<MenuItem*> items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);

    bool initWithArray(const std::vector<MenuItem*>& items);
    bool init(const std::vector<MenuItem*>& items) { return initWithArray(items); }
    using Layer::init;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // The enabled, visible item under a world point, or null.
    MenuItem* getItemForLocation(const Vec2& worldPoint) const;

    void onExit() override;

    Menu();

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    EventListenerTouchOneByOne* _listener = nullptr;
    bool _enabled = true;
    bool _tracking = false;
    MenuItem* _selectedItem = nullptr;  // a child while tracking
};

}  // namespace engine
