#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

// A tappable entry of a Menu. Anchor (0.5, 0.5); the menu hit-tests it in its own node space
// against (0, 0, content size).
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create(Callback callback = nullptr);
    bool init() override { return initWithCallback(nullptr); }
    bool init(Callback callback) { return initWithCallback(std::move(callback)); }
    bool initWithCallback(Callback callback);

    MenuItem();

    // The menu calls these while a touch is on the item.
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    // Runs the callback with the item as sender (nothing when disabled).
    virtual void activate();

    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void setCallback(Callback callback) { _callback = std::move(callback); }

    // (position - anchor x size, size) in the parent's space.
    Rect rect() const;

protected:
    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// An item drawn by image nodes (sprites, nine-slices with children, any node): the normal image,
// the selected one while pressed (the normal one when there is none) and the disabled one while
// disabled (the normal one when there is none). Its size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    bool init(Node* normal, Node* selected, Node* disabled, Callback callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
        return init(normal, selected, disabled, std::move(callback));
    }

    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Opacity and colour go to the images.
    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    void replaceImage(Node*& slot, Node* image, int z);
    void updateImagesVisibility();

    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

// An item drawn by a label node, which grows a little while pressed.
class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressedScale = 1.2f;

    static MenuItemLabel* create(Node* label, Callback callback = nullptr);
    bool init(Node* label, Callback callback);

    Node* getLabel() const { return _label; }
    void setLabel(Node* label);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

private:
    Node* _label = nullptr;
    Color3B _enabledColor = Color3B::kWhite;
};

// Shows one of its sub-items; each activation moves to the next one, then runs the callback with
// the toggle as sender. The sub-items' own callbacks are not run.
class MenuItemToggle : public MenuItem {
public:
    template <class... Items>
    static MenuItemToggle* createWithCallback(Callback callback, Items*... items) {
        return createWithItems(std::move(callback), std::vector<MenuItem*>{items...});
    }
    static MenuItemToggle* createWithItems(Callback callback, const std::vector<MenuItem*>& items);
    bool init(Callback callback, const std::vector<MenuItem*>& items);

    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }
    MenuItem* getSelectedItem() const;

    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // Switches without running the callback; out-of-range indices are ignored.
    void setSelectedIndex(unsigned int index);

    void selected() override;
    void unselected() override;
    void activate() override;
    void setEnabled(bool enabled) override;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

private:
    std::vector<MenuItem*> _subItems;  // retained
    unsigned int _selectedIndex = 0;
};

}  // namespace engine
