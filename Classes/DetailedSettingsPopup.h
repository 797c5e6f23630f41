#pragma once

#include "Classes/Popup.h"

namespace engine {
class MenuItem;
class Ref;
}  // namespace engine

// Builds the settings dialog's second page: the pad's repeat delay, vibration while painting by
// touch, vibration strength, the two painting options, the small pad and battery saving. It is
// never shown itself: the settings popup takes its content and keeps it for the OK button.
class DetailedSettingsPopup : public Popup {
public:
    DetailedSettingsPopup();
    ~DetailedSettingsPopup() override;

    bool init() override;

    void menuOnOff(engine::Ref* sender, const char* key);

    // For tests: the control of a row by its key (a toggle or a value button).
    engine::MenuItem* getControl(const std::string& key) const;
    engine::Node* getCustomNode() const { return _customNode; }
};
