#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine {
class EventListenerKeyboard;
class MenuItem;
class RenderTexture;
class Sprite;
}  // namespace engine

class SpriteBlur;

// The button row of a popup.
enum class PopupButtons : int {
    OK = 0,         // OK only
    OK_CANCEL = 1,  // Cancel left, OK right
    OK_EXTRA = 2,   // the caller's extra item left, OK right
};

// What the body panel holds.
enum class PopupContentKind : int {
    TEXT = 0,            // title and text
    IMAGE = 1,           // image only, no title panel
    IMAGE_AND_TEXT = 2,  // title, image above text
    NODE = 3,            // title and a caller's node
};

// The base of every modal dialog: a centred block of a title panel, a body panel and a button
// row over a blurred picture of the screen. Popups stack; only the top one takes input, and no
// key reaches the screen while one is shown.
class Popup : public engine::Layer {
public:
    static Popup* createWithText(const std::string& text, const std::string& title, PopupButtons buttons);
    static Popup* createWithImage(const std::string& imageName, PopupButtons buttons);
    static Popup* createWithImageAndText(const std::string& imageName, const std::string& text,
                                         const std::string& title, PopupButtons buttons);
    static Popup* create(engine::Node* node, PopupButtons buttons);

    Popup();
    ~Popup() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Puts the popup on the running scene now, or once `parent` has become the running scene.
    void show(engine::Node* parent);
    // True when the hide has started; false when queued behind a running animation or refused.
    virtual bool hide(bool ok, bool immediately);
    // Fades the background in and grows the content.
    virtual void showContentAndBg();
    // While the blurred picture is fully shown, the screen beneath need not be drawn.
    bool coversScreen() const override;

    // The popups entered and not yet exited, the top last.
    static const std::vector<Popup*>& getPopups() { return _s_popups; }

    engine::Layer* getContent() const { return _content; }
    engine::Sprite* getBackground() const { return _background; }
    Popup* getPopupBelow() const { return _popupBelow; }
    bool isAnimating() const { return _animating; }
    // Between enter and the end of the snapshot clean-up.
    bool isSnapshotPending() const { return _snapshotPending; }

    std::function<void()> onShown;
    std::function<bool(bool ok)> onWillHide;
    std::function<void(bool ok)> onHidden;

protected:
    void showOnScene();
    void showOnPopups();

    engine::Node* _customNode = nullptr;
    std::string _imageName;
    std::string _text = " ";
    std::string _title = " ";
    engine::MenuItem* _extraButton = nullptr;
    PopupButtons _buttons = PopupButtons::OK;
    PopupContentKind _contentKind = PopupContentKind::NODE;

    engine::Layer* _content = nullptr;
    engine::RenderTexture* _snapshot = nullptr;  // retained while set
    SpriteBlur* _blur = nullptr;                 // retained while set
    engine::RenderTexture* _blurred = nullptr;   // retained while set
    engine::Sprite* _background = nullptr;       // retained while set
    bool _animating = false;
    engine::EventListenerKeyboard* _keyListener = nullptr;  // retained while set
    engine::Node* _pausedLayer = nullptr;                   // retained while set
    Popup* _popupBelow = nullptr;                           // retained while set
    std::vector<Popup*> _popupsFurtherBelow;                // retained, kept paused with _popupBelow
    std::function<void()> _pendingHide;
    bool _opaqueBackground = false;  // _background is the opaque blurred picture of the screen

    static std::vector<Popup*> _s_popups;

private:
    struct SnapshotJob;
    static Popup* make(PopupContentKind kind, PopupButtons buttons, const std::function<void(Popup*)>& setup);
    static void snapshotCommandRan(SnapshotJob* job);
    void snapshotCleanup();
    void hideFinished(bool ok);
    void setBackground(engine::Sprite* background);
    void releaseRetained();

    bool _snapshotPending = false;
    // Drawing goes on while a popup is on screen, even over a screen that paused rendering.
    bool _holdsDrawing = false;
};
