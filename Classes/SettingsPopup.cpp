/*
 * Builds the settings dialog from a table that ties each key to a UserData field and setter: a tap
 * runs from toggle to setter, and the result goes back to the toggle. The detailed page is made at
 * the first arrow tap, taken out of its own popup and placed beside the content, after which the
 * two slide as a pair. Two file-level pointers, one for a popup on its way and one for a popup
 * entered, keep a second dialog from opening. A confirmed reset closes the dialog in two steps,
 * spread over the confirmation's callbacks.
 */
#include "Classes/SettingsPopup.h"

#include "Classes/DetailedSettingsPopup.h"
#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

constexpr float kBodyWidth = 535.f;
constexpr float kButtonWidth = 180.f;
constexpr float kButtonHeight = 70.f;
constexpr float kLabelX = 145.f;
constexpr float kControlX = 380.f;
constexpr int kFontSize = 32;
constexpr float kSlideTime = 0.2f;
constexpr int kSlideTag = 0x5e77;
const Color4B kRowTextColor(65, 91, 114, 255);

// The flag rows of both pages, with the field and setter each stands for.
struct FlagRow {
    // For the settings page's rows the key is also the name of the label's string resource, so
    // renaming one means renaming both.
    const char* key;
    bool UserData::*field;
    bool (UserData::*setter)(bool);
};

const FlagRow kFlagRows[] = {
    {"bgm", &UserData::_bgm, &UserData::setBgm},
    {"sfx", &UserData::_sfx, &UserData::setSfx},
    {"pad_mode", &UserData::_padMode, &UserData::setPadMode},
    {"vibration", &UserData::_vibration, &UserData::setVibration},
    {"hint", &UserData::_hint, &UserData::setHint},
    {"vibration_in_touch", &UserData::_vibrationInTouch, &UserData::setVibrationInTouch},
    {"overwrite_without_toggle", &UserData::_overwriteWithoutToggle, &UserData::setOverwriteWithoutToggle},
    {"ends_with_x", &UserData::_endsWithX, &UserData::setEndsWithX},
    {"small_keypad", &UserData::_smallKeypad, &UserData::setSmallKeypad},
    {"battery_saving", &UserData::_batterySaving, &UserData::setBatterySaving},
};

// The settings page's on/off rows, in row order.
const char* const kSettingsRows[] = {"bgm", "sfx", "pad_mode", "vibration", "hint"};
// Must match the entries of kSettingsRows, since init and menuOnOff index by it. The reset row
// takes the next index, 5.
constexpr int kSettingsRowCount = 5;

const FlagRow* flagRow(const std::string& key) {
    for (const FlagRow& row : kFlagRows)
        if (key == row.key) return &row;
    return nullptr;
}

// Makes a new node at each call, because a node can hang under one parent only. If the label
// fails, the face is still returned, without text; a missing frame gives null, which callers must
// check.
Node* buttonFace(const char* frame, const std::string& text) {
    MyResources* res = MyResources::getInstance();
    Scale9Sprite* face = res->createScale9Sprite(frame, Size(kButtonWidth, kButtonHeight));
    if (!face) return nullptr;
    Label* label = Label::createWithTTF(res->getFont(kFontSize), text, Label::HAlign::CENTER);
    if (label) {
        label->setVerticalAlignment(Label::VAlign::CENTER);
        label->setPosition(kButtonWidth / 2.f, kButtonHeight / 2.f);
        face->addChild(label);
    }
    return face;
}

MenuItemSprite* arrowButton(std::function<void(Ref*)> callback) {
    Sprite* normal = Sprite::createWithSpriteFrameName("next.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("next_pressed.png");
    if (!normal || !pressed) return nullptr;
    return MenuItemSprite::create(normal, pressed, std::move(callback));
}

// The popup entered now, and the one whose show has been asked for but that has not entered yet.
SettingsPopup* s_showedPopup = nullptr;
SettingsPopup* s_pendingPopup = nullptr;

}  // namespace

// ---- shared by both pages ----

bool SettingsPopup::setFlag(const std::string& key, bool on) {
    const FlagRow* row = flagRow(key);
    if (!row) return false;
    return (UserData::getInstance()->*row->setter)(on);
}

bool SettingsPopup::flagValue(const std::string& key) {
    const FlagRow* row = flagRow(key);
    return row ? UserData::getInstance()->*row->field : false;
}

MenuItemToggle* SettingsPopup::createOnOff(bool on, std::function<void(Ref*)> callback) {
    MyResources* res = MyResources::getInstance();
    const std::string onText = res->getString("on");
    const std::string offText = res->getString("off");
    Node* onNormal = buttonFace("button_on.png", onText);
    // The pressed face borrows the other state's frame but keeps its own text, so a held button
    // already shows the colour it is about to take.
    Node* onPressed = buttonFace("button_off.png", onText);
    Node* offNormal = buttonFace("button_off.png", offText);
    Node* offPressed = buttonFace("button_on.png", offText);
    if (!onNormal || !onPressed || !offNormal || !offPressed) return nullptr;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        std::move(callback), MenuItemSprite::create(onNormal, onPressed, nullptr),
        MenuItemSprite::create(offNormal, offPressed, nullptr));
    if (toggle) toggle->setSelectedIndex(on ? 0 : 1);
    return toggle;
}

MenuItem* SettingsPopup::createValueButton(const std::string& text, std::function<void(Ref*)> callback) {
    Node* normal = buttonFace("button_off.png", text);
    Node* pressed = buttonFace("button_on.png", text);
    if (!normal || !pressed) return nullptr;
    return MenuItemSprite::create(normal, pressed, std::move(callback));
}

void SettingsPopup::setValueButtonText(MenuItem* button, const std::string& text) {
    auto* item = dynamic_cast<MenuItemSprite*>(button);
    if (!item) return;
    // Both faces carry their own label; changing just one would bring the old text back while the
    // button is held.
    for (Node* face : {item->getNormalImage(), item->getSelectedImage()}) {
        if (!face) continue;
        for (Node* child : face->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) label->setString(text);
    }
}

std::string SettingsPopup::getValueButtonText(MenuItem* button) {
    auto* item = dynamic_cast<MenuItemSprite*>(button);
    Node* face = item ? item->getNormalImage() : nullptr;
    // Reading the normal face is enough, as setValueButtonText writes the same text to both.
    if (face)
        for (Node* child : face->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) return label->getString();
    return "";
}

Label* SettingsPopup::createRowLabel(const std::string& text, int fontSize) {
    Label* label =
        Label::createWithTTF(MyResources::getInstance()->getFont(fontSize), text, Label::HAlign::CENTER);
    if (!label) return nullptr;
    label->setVerticalAlignment(Label::VAlign::CENTER);
    label->setTextColor(kRowTextColor);
    return label;
}

// ---- the settings page ----

SettingsPopup* SettingsPopup::create(Mode mode) {
    return createWith<SettingsPopup>(mode);
}

SettingsPopup* SettingsPopup::getShowedSettingsPopup() {
    return s_showedPopup;
}

SettingsPopup::SettingsPopup() = default;

SettingsPopup::~SettingsPopup() {
    // A popup destroyed after show but before onEnter would otherwise leave a dangling pointer
    // here that blocks every later show.
    if (s_pendingPopup == this) s_pendingPopup = nullptr;
    if (s_showedPopup == this) s_showedPopup = nullptr;
    // However the dialog was closed, the detailed page's popup goes with it.
    if (_detailedPopup) {
        // The callback captures this dialog, so it is cleared first in case something else still
        // holds the detailed popup after the release. The release pairs with the retain in
        // goDetailedSettings.
        _detailedPopup->onWillHide = nullptr;
        _detailedPopup->release();
        _detailedPopup = nullptr;
    }
}

bool SettingsPopup::init(Mode mode) {
    _mode = mode;
    MyResources* res = MyResources::getInstance();
    const int rows = kSettingsRowCount + (mode == Mode::IN_GAME ? 1 : 0);
    _title = res->getString("settings");

    Layer* body = Layer::create();
    if (!body) return false;
    // Rows of 70 with gaps of 9, plus 52 above and 72 below: five rows give 350 + 36 + 124 = 510,
    // six give 420 + 45 + 124 = 589.
    const float height = 70.f * rows + 9.f * (rows - 1) + 52.f + 72.f;
    body->setContentSize(Size(kBodyWidth, height));
    const float top = height - 52.f;
    // Centre of row i, at a pitch of 70 + 9 = 79. With height 510, top is 458, row 0 sits at 423
    // and row 4 at 107, whose lower edge is 72, the bottom margin.
    auto rowY = [top](int i) { return top - 35.f - 79.f * i; };

    std::vector<MenuItem*> items;
    for (int i = 0; i < kSettingsRowCount; ++i) {
        const std::string key = kSettingsRows[i];
        if (Label* label = createRowLabel(res->getString(key), kFontSize)) {
            label->setPosition(kLabelX, rowY(i));
            body->addChild(label);
        }
        MenuItemToggle* toggle =
            createOnOff(flagValue(key), [this, i](Ref* sender) { menuOnOff(sender, i); });
        if (!toggle) return false;
        toggle->setPosition(kControlX, rowY(i));
        // Plain pointers without a retain: the toggles live as long as the menu built below holds
        // them.
        _toggles[key] = toggle;
        items.push_back(toggle);
    }
    if (mode == Mode::IN_GAME) {
        const int i = kSettingsRowCount;
        if (Label* label = createRowLabel(res->getString("reset"), kFontSize)) {
            label->setPosition(kLabelX, rowY(i));
            body->addChild(label);
        }
        _resetButton = createValueButton(res->getString("do"), [this](Ref*) { showResetConfirmation(); });
        if (!_resetButton) return false;
        _resetButton->setPosition(kControlX, rowY(i));
        items.push_back(_resetButton);
    }
    Menu* menu = Menu::createWithArray(items);
    if (!menu) return false;
    menu->setPosition(Vec2::kZero);
    body->addChild(menu);
    // Set, like _title, before the base init so that both are in place when it runs; _content is
    // touched only after it.
    _customNode = body;

    if (!Popup::init()) return false;

    const Size vs = Director::getInstance()->getVisibleSize();
    _nextButton = arrowButton([this](Ref* sender) { goDetailedSettings(sender); });
    if (_nextButton) {
        // The middle of the strip right of a centred body. At a visible width of 720 the strip is
        // 92.5 wide, so the arrow goes 46.25 from the edge, at 673.75. Without the arrow's sprites
        // the dialog still opens, just with no way to the detailed page.
        _nextButton->setPosition(vs.width - (vs.width - kBodyWidth) / 4.f, vs.height / 2.f);
        Menu* arrow = Menu::create(_nextButton);
        arrow->setPosition(Vec2::kZero);
        _content->addChild(arrow);
    }
    return true;
}

void SettingsPopup::show(Node* parent) {
    // Showing the same popup again while it is still pending passes this test; another popup's
    // pending show does not.
    if (s_showedPopup || (s_pendingPopup && s_pendingPopup != this)) {
        log("SettingsPopup: one is shown already");
        return;
    }
    // Marked before the base call, since onEnter clears the mark and may run inside it.
    s_pendingPopup = this;
    Popup::show(parent);
}

void SettingsPopup::onEnter() {
    Popup::onEnter();
    if (s_pendingPopup == this) s_pendingPopup = nullptr;
    s_showedPopup = this;
}

void SettingsPopup::onExit() {
    Popup::onExit();
    // Compared with this so that one popup's exit cannot wipe the mark of another that has entered
    // since.
    if (s_showedPopup == this) s_showedPopup = nullptr;
}

MenuItemToggle* SettingsPopup::getToggle(const std::string& key) const {
    auto it = _toggles.find(key);
    return it == _toggles.end() ? nullptr : it->second;
}

void SettingsPopup::setOnOff(const std::string& key, bool on) {
    if (MenuItemToggle* toggle = getToggle(key)) toggle->setSelectedIndex(on ? 0 : 1);
}

void SettingsPopup::menuOnOff(Ref* sender, int row) {
    if (row >= 0 && row < kSettingsRowCount) applyOnOff(sender, kSettingsRows[row]);
}

void SettingsPopup::applyOnOff(Ref* sender, const char* key) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle || !key || !flagRow(key)) return;
    // The toggle has already moved when its callback runs, so the index is what the player asks
    // for: a tap on "on" arrives here with index 1 and asks for off.
    const bool on = toggle->getSelectedIndex() == 0;
    log("%s: %s", key, on ? "on" : "off");
    // The toggle shows the value in force.
    const bool inForce = setFlag(key, on);
    // If on was asked for and the setter answers false, the toggle goes back to index 1. That move
    // runs no callback, so it cannot loop.
    if (inForce != on) toggle->setSelectedIndex(inForce ? 0 : 1);
}

// ---- reset ----

void SettingsPopup::showResetConfirmation() {
    MyResources* res = MyResources::getInstance();
    Popup* confirm =
        Popup::createWithText(res->getString("reset_msg"), res->getString("reset"), PopupButtons::OK_CANCEL);
    if (!confirm) return;
    // The confirmation stacks on this popup, which stays entered (and retained by it) meanwhile.
    confirm->onWillHide = [this](bool ok) {
        if (!ok) return true;
        // Recorded before the owner is asked, so its onWillHide can tell a reset from a plain OK.
        results["reset"] = Value(true);
        if (onWillHide) {
            if (!onWillHide(true)) return false;
            // The owner has agreed already; cleared so that the hide in onHidden below does not
            // ask a second time.
            onWillHide = nullptr;
        }
        // The dialog disappears from view at once, while its real closing waits until the
        // confirmation is gone.
        if (_background) _background->setVisible(false);
        _content->setVisible(false);
        if (_detailedPage) _detailedPage->setVisible(false);
        return true;
    };
    confirm->onHidden = [this](bool) {
        auto it = results.find("reset");
        if (it != results.end() && it->second.asBool()) hide(true, true);
    };
    confirm->show(nullptr);
}

// ---- the detailed page ----

void SettingsPopup::goDetailedSettings(Ref*) {
    if (_detailedShown) return;
    const Size vs = Director::getInstance()->getVisibleSize();
    if (!_detailedPage) {
        DetailedSettingsPopup* detailed = createWith<DetailedSettingsPopup>();
        if (!detailed) return;
        // This popup is never shown, so no parent keeps it alive; the dialog does, until its
        // destructor.
        detailed->retain();
        _detailedPopup = detailed;

        Layer* page = detailed->getContent();
        // Holds the page between leaving its old parent and joining this one, when nothing else
        // may own it.
        page->retain();
        // Without clean-up: its menus keep their listeners.
        page->removeFromParentAndCleanup(false);
        // Set by hand, as the opening of the popup that built the page never runs.
        page->setScale(1.f);
        page->setPosition(page->getPosition() + Vec2(vs.width, 0.f));
        // Added to the dialog and not to _content: inside it, the page would be carried along by
        // the content's own slide.
        addChild(page, 1);
        page->release();
        _detailedPage = page;

        _backButton = arrowButton([this](Ref* sender) { goSettings(sender); });
        if (_backButton) {
            // Mirrors the "next" picture so that it points left.
            _backButton->setScale(-1.f, 1.f);
            _backButton->setPosition((vs.width - kBodyWidth) / 4.f, vs.height / 2.f);
            Menu* arrow = Menu::create(_backButton);
            arrow->setPosition(Vec2::kZero);
            page->addChild(arrow);
        }
        detailed->onWillHide = [this](bool ok) { return detailedPageClosing(ok); };
    }
    _detailedShown = true;
    slidePages(true);
}

void SettingsPopup::goSettings(Ref*) {
    if (!_detailedShown) return;
    _detailedShown = false;
    if (_detailedPage) slidePages(false);
}

void SettingsPopup::slidePages(bool detailed) {
    // Each slide runs to its end place from wherever the pages are, so a tap that turns back
    // mid-slide cannot leave them between the two.
    const float w = Director::getInstance()->getVisibleSize().width;
    auto slide = [](Node* node, const Vec2& to) {
        // Stops just the earlier slide, by tag, leaving the node's other actions running; two
        // moves at once would pull towards different ends.
        node->stopActionByTag(kSlideTag);
        Action* move = EaseIn::create(MoveTo::create(kSlideTime, to), 1.f);
        move->setTag(kSlideTag);
        node->runAction(move);
    };
    // With a width of 720, opening sends the content to -720 and the page to 0; going back sends
    // them to 0 and 720. Both keep their y.
    slide(_content, Vec2(detailed ? -w : 0.f, _content->getPosition().y));
    slide(_detailedPage, Vec2(detailed ? 0.f : w, _detailedPage->getPosition().y));
}

// The argument is ignored: however that page asks to close, the dialog closes as accepted, with
// its animation.
bool SettingsPopup::detailedPageClosing(bool) {
    // The detailed popup is never shown itself: its OK closes this dialog, and its own hide stops here.
    hide(true, false);
    return false;
}

bool SettingsPopup::hide(bool ok, bool immediately) {
    // When the base refuses to close, the page must keep its size, so nothing is shrunk before
    // this answer.
    if (!Popup::hide(ok, immediately)) return false;
    // The detailed page is not inside the content: it shrinks with it, whichever way the dialog closes.
    if (_detailedPage && !immediately)
        _detailedPage->runAction(EaseIn::create(ScaleTo::create(kSlideTime, 0.f), 1.f));
    return true;
}
