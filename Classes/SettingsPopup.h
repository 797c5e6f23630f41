#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "Classes/Popup.h"
#include "engine/base/Value.h"

namespace engine {
class Label;
class MenuItemToggle;
class Node;
class Ref;
}  // namespace engine

class DetailedSettingsPopup;

// The settings dialog: one on/off row per preference and, from the play screen, a reset row. An
// arrow beside it slides in the detailed page that a DetailedSettingsPopup builds. Every tap
// writes through UserData's setters at once; closing undoes nothing.
//
// Owners: `if (auto* p = SettingsPopup::create(mode)) p->show(nullptr);` with onWillHide and
// onHidden set as for any popup. Only one settings popup is up at a time: a show while another
// is shown or on its way does nothing.
class SettingsPopup : public Popup {
public:
    enum class Mode : int { GENERAL = 0, IN_GAME = 1 };

    static SettingsPopup* create(Mode mode);
    // The settings popup entered and not yet exited, or null.
    static SettingsPopup* getShowedSettingsPopup();

    SettingsPopup();
    ~SettingsPopup() override;

    void onEnter() override;
    void onExit() override;
    virtual bool init(Mode mode);
    using Popup::init;

    bool hide(bool ok, bool immediately) override;
    // Refused (nothing happens) while another settings popup is shown or about to be.
    void show(engine::Node* parent);

    // Moves a row's toggle without running its callback; unknown keys do nothing.
    void setOnOff(const std::string& key, bool on);
    void menuOnOff(engine::Ref* sender, int row);
    void goDetailedSettings(engine::Ref* sender);
    void goSettings(engine::Ref* sender);

    // "reset" = true once the player confirmed a reset; set before the owner's onWillHide(true).
    engine::ValueMap results;

    // --- Shared by both pages ---
    // A flag row's toggle was tapped: its setter, and the toggle moved to the value in force.
    static void applyOnOff(engine::Ref* sender, const char* key);
    // The value now in force after asking a flag row's setter for `on`; false for unknown keys.
    static bool setFlag(const std::string& key, bool on);
    static bool flagValue(const std::string& key);
    // An on/off control: item 0 "on", item 1 "off", starting on the item of `on`.
    static engine::MenuItemToggle* createOnOff(bool on, std::function<void(engine::Ref*)> callback);
    // A value button: "button_off.png" / "button_on.png" 180 x 70 with a centred label.
    static engine::MenuItem* createValueButton(const std::string& text,
                                               std::function<void(engine::Ref*)> callback);
    static void setValueButtonText(engine::MenuItem* button, const std::string& text);
    static std::string getValueButtonText(engine::MenuItem* button);
    // A row's label: text font, centred, the body text colour.
    static engine::Label* createRowLabel(const std::string& text, int fontSize);

    // For tests and owners that look in.
    engine::MenuItemToggle* getToggle(const std::string& key) const;
    engine::MenuItem* getResetButton() const { return _resetButton; }
    engine::MenuItem* getNextButton() const { return _nextButton; }
    engine::MenuItem* getBackButton() const { return _backButton; }
    engine::Node* getCustomNode() const { return _customNode; }
    engine::Node* getDetailedPage() const { return _detailedPage; }
    DetailedSettingsPopup* getDetailedPopup() const { return _detailedPopup; }
    bool isDetailedShown() const { return _detailedShown; }
    Mode getMode() const { return _mode; }

private:
    void showResetConfirmation();
    // Slides both pages to where `detailed` puts them.
    void slidePages(bool detailed);
    bool detailedPageClosing(bool ok);

    std::unordered_map<std::string, engine::MenuItemToggle*> _toggles;
    engine::Node* _detailedPage = nullptr;
    bool _detailedShown = false;
    // Kept for the popup's whole life: its page's OK button calls into it.
    DetailedSettingsPopup* _detailedPopup = nullptr;
    Mode _mode = Mode::GENERAL;
    engine::MenuItem* _resetButton = nullptr;
    engine::MenuItem* _nextButton = nullptr;
    engine::MenuItem* _backButton = nullptr;
};
