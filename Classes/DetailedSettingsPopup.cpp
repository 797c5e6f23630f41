/*
 * Builds one page of settings rows from a fixed table: init() puts a label for each row on a layer
 * and its control in a single menu, then leaves the layer in _customNode. Toggle taps pass through
 * menuOnOff() to SettingsPopup, while a value button steps through three values and stores each by
 * way of UserData. The row key ties it together, being the text id, the setting's name and the
 * control's node name that getControl() looks up.
 */
#include "Classes/DetailedSettingsPopup.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/MyResources.h"
#include "Classes/SettingsPopup.h"
#include "Classes/UserData.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using namespace engine;

namespace {

constexpr float kBodyWidth = 535.f;
constexpr float kLabelX = 145.f;
constexpr float kControlX = 380.f;

enum class RowKind { ON_OFF, PAD_DELAY, VIBRATION_INTENSITY };

struct Row {
    const char* key;
    RowKind kind;
};

// Rows appear on screen in this order, top to bottom.
const Row kRows[] = {
    {"pad_delay", RowKind::PAD_DELAY},
    {"vibration_in_touch", RowKind::ON_OFF},
    {"vibration_intensity", RowKind::VIBRATION_INTENSITY},
    {"overwrite_without_toggle", RowKind::ON_OFF},
    {"ends_with_x", RowKind::ON_OFF},
    {"small_keypad", RowKind::ON_OFF},
    {"battery_saving", RowKind::ON_OFF},
};
// Must equal the number of entries in kRows: init() indexes the table up to it and derives the
// layer's height from it.
constexpr int kRowCount = 7;

// The names of the three values, indexed by the enum value.
const char* const kPadDelayNames[] = {"normal", "slow", "fast"};
const char* const kIntensityNames[] = {"normal", "medium", "strong"};

const char* valueName(RowKind kind, int value) {
    // A stored number outside the three names shows as the first one instead of reading past the
    // array.
    if (value < 0 || value > 2) value = 0;
    return kind == RowKind::PAD_DELAY ? kPadDelayNames[value] : kIntensityNames[value];
}

// Stores the next of the three values and returns the one now in force.
int storeValue(RowKind kind, int value) {
    UserData* ud = UserData::getInstance();
    if (kind == RowKind::PAD_DELAY)
        return static_cast<int>(ud->setPadDelay(static_cast<UserData::PadDelay>(value)));
    return static_cast<int>(ud->setVibrationIntensity(static_cast<UserData::VibrationIntensity>(value)));
}

int currentValue(RowKind kind) {
    UserData* ud = UserData::getInstance();
    return kind == RowKind::PAD_DELAY ? static_cast<int>(ud->getPadDelay()) : ud->_vibrationIntensity;
}

}  // namespace

DetailedSettingsPopup::DetailedSettingsPopup() = default;

DetailedSettingsPopup::~DetailedSettingsPopup() = default;

bool DetailedSettingsPopup::init() {
    MyResources* res = MyResources::getInstance();
    const bool ja = std::strncmp(res->getLocaleCode(), "ja", 2) == 0;
    _title = res->getString("detailed_settings");
    const float g = ja ? 31.f : 21.f;

    Layer* body = Layer::create();
    if (!body) return false;
    // With g = 21 this is 7 * 82 + 178 = 752, so top is 700 and the rows run from y = 665 down to
    // 119 in steps of 91.
    const float height = kRowCount * (g + 70.f - 9.f) + 52.f + 54.f + 72.f;
    body->setContentSize(Size(kBodyWidth, height));
    const float top = height - 52.f;

    std::vector<MenuItem*> items;
    for (int i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        const float y = top - 35.f - (g + 70.f) * i;
        const std::string text = res->getString(row.key);
        // A text with a line break gets the smaller font; Japanese takes two points off either
        // size.
        int fontSize = text.find('\n') != std::string::npos ? 28 : 32;
        if (ja) fontSize -= 2;
        if (Label* label = SettingsPopup::createRowLabel(text, fontSize)) {
            label->setPosition(kLabelX, y);
            body->addChild(label);
        }
        MenuItem* control = nullptr;
        if (row.kind == RowKind::ON_OFF) {
            // The pointer refers to a string literal in kRows, so the callback can keep it after
            // init() returns.
            const char* key = row.key;
            control = SettingsPopup::createOnOff(SettingsPopup::flagValue(key),
                                                 [this, key](Ref* sender) { menuOnOff(sender, key); });
        } else {
            // The value the button shows, shared by its taps.
            auto value = std::make_shared<int>(currentValue(row.kind));
            const RowKind kind = row.kind;
            control = SettingsPopup::createValueButton(res->getString(valueName(kind, *value)), nullptr);
            if (control) {
                MenuItem* button = control;
                control->setCallback([value, kind, button](Ref*) {
                    // Taps cycle 0, 1, 2, 0; the following tap counts on from what storeValue()
                    // returned.
                    const int next = (*value + 1) % 3;
                    SettingsPopup::setValueButtonText(
                        button, MyResources::getInstance()->getString(valueName(kind, next)));
                    *value = storeValue(kind, next);
                });
            }
        }
        // A missing control fails the whole page, whereas a missing label is merely left out.
        if (!control) return false;
        control->setName(row.key);
        control->setPosition(kControlX, y);
        items.push_back(control);
    }
    Menu* menu = Menu::createWithArray(items);
    if (!menu) return false;
    menu->setPosition(Vec2::kZero);
    body->addChild(menu);
    _customNode = body;
    return Popup::init();
}

void DetailedSettingsPopup::menuOnOff(Ref* sender, const char* key) {
    if (!key) return;
    // Just the keys of on/off rows get through; the key of a value button or an unknown key does
    // nothing.
    for (const Row& row : kRows)
        if (row.kind == RowKind::ON_OFF && std::strcmp(row.key, key) == 0)
            SettingsPopup::applyOnOff(sender, key);
}

MenuItem* DetailedSettingsPopup::getControl(const std::string& key) const {
    if (!_customNode) return nullptr;
    // init() adds a single menu, so the first one found holds the controls.
    for (Node* child : _customNode->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child)) return menu->getChildByName<MenuItem>(key);
    return nullptr;
}
