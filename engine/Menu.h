#pragma once

#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;

// A container of MenuItems with one swallowing touch listener that tracks one touch at a time.
// A touch is claimed only on an enabled, visible item whose ancestors are all visible; the item is
// selected while the touch is on it and activated when the touch ends there.
// Placed at (0, 0) by its bottom-left corner.
class Menu : public Layer {
public:
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items) { return createWithArray(items); }
    bool init() override { return initWithArray({}); }
    bool init(const std::vector<MenuItem*>& items) { return initWithArray(items); }
    bool initWithArray(const std::vector<MenuItem*>& items);

    Menu() = default;
    ~Menu() override;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Lays the items out in a row / column centred on (0, 0) with the given gap.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    // The enabled, visible item under a world point, or null.
    MenuItem* getItemForLocation(const Vec2& worldPoint) const;

    // The item being touched, if any.
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    MenuItem* itemForTouch(const Touch* touch) const;
    void setSelected(MenuItem* item);
    void stopTracking();

    bool _enabled = true;
    Touch* _trackedTouch = nullptr;
    MenuItem* _selectedItem = nullptr;  // retained while tracked
};

}  // namespace engine
