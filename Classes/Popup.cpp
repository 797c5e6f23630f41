/*
 * Lays out a modal panel, shows it over a blurred picture of the screen and reports the answer
 * once it has closed. make() fills in the content before init(), which builds the layout from it;
 * show() adds the popup to the running scene, and onEnter() enters it in the shared list
 * _s_popups. The first popup there photographs the layer beneath through queued render commands
 * and brings in its content after they have run, while a stacked one reuses the backdrop below it.
 * hide() leads through an animation to hideFinished(), and onExit() gives back what the popup
 * paused and retained.
 */
#include "Classes/Popup.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Classes/MyResources.h"
#include "Classes/SpriteBlur.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/PageView.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

// The screen is drawn and blurred at this height and then stretched back. A screen 1280 high
// shrinks ten times each way, so the blur handles a hundredth of its area.
constexpr float kSnapshotHeight = 128.f;
constexpr float kBlurSize = 12.f;
constexpr float kBlurSampleNum = 12.f;
constexpr float kAnimationTime = 0.2f;
// Even an immediate hide waits this long, so hideFinished() runs from an action and not inside the
// caller's hide().
constexpr float kEndDelay = 0.01f;
constexpr float kRetryInterval = 1.f / 60.f;
// Negative priorities come before scene graph listeners, so the popup gets keys ahead of the
// screen and can stop them.
constexpr int kKeyListenerPriority = -1000;

constexpr float kPanelWidth = 535.f;
constexpr float kLabelWidth = 475.f;
constexpr float kImageLabelWidth = 470.f;
constexpr float kDefaultBodyHeight = 430.f;
constexpr float kTitleFontSize = 44.f;
constexpr float kBodyFontSize = 30.f;
constexpr float kButtonWidth = 182.f;
constexpr float kButtonHeight = 70.f;
constexpr float kButtonGap = 34.f;
constexpr float kBlockGap = 15.f;
const Color4B BODY_TEXT_COLOR(65, 91, 114, 255);

// Nulling the pointer makes a second call do nothing, which matters because releaseRetained() runs
// both on exit and in the destructor.
template <class T>
void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// A centred, wrapped label and the number of lines it laid out. A font that fell back to the
// system font reports no line count: the lines are then estimated from the height.
Label* makeLabel(const std::string& text, float fontSize, float width, int& lines) {
    Label* label = Label::createWithTTF(MyResources::getInstance()->getFont(static_cast<int>(fontSize)), text,
                                        Label::HAlign::CENTER, Size(width, 0.f));
    if (!label) return nullptr;
    label->setVerticalAlignment(Label::VAlign::CENTER);
    lines = label->getStringNumLines();
    if (lines <= 0) {
        // A 30 point label 95 high gives 95 / 30, rounded to 3 lines. The result is at least 1,
        // since panelHeightFor() divides by it.
        lines = std::max(1, static_cast<int>(std::lround(label->getContentSize().height / fontSize)));
    }
    return label;
}

// A panel's height for a label: one line of the label plus the panel's own margins.
float panelHeightFor(const Label* label, int lines, float margin) {
    const float h = label->getContentSize().height;
    return h - h / static_cast<float>(lines) + margin;
}

Node* buttonFace(const char* frame, const char* icon) {
    Scale9Sprite* face =
        MyResources::getInstance()->createScale9Sprite(frame, Size(kButtonWidth, kButtonHeight));
    if (!face) return nullptr;
    // A missing icon leaves a bare button, whereas a missing face gives null and makes init()
    // fail.
    if (Sprite* mark = Sprite::createWithSpriteFrameName(icon)) {
        mark->setPosition(kButtonWidth / 2.f, kButtonHeight / 2.f);
        face->addChild(mark);
    }
    return face;
}

}  // namespace

// Popups on screen in the order they entered, the newest last. The pointers are not retained;
// onExit() takes each one out.
std::vector<Popup*> Popup::_s_popups;

namespace {

// What of a screen-layer child the snapshot draws, at its place on the screen: of a page view
// only the page being seen, of a scroll view its container, anything else whole.
Node* snapshotPartOf(Node* child) {
    if (auto* pages = dynamic_cast<PageView*>(child)) return pages->getCurrentPage();
    if (auto* scroll = dynamic_cast<ScrollView*>(child)) return scroll->getContainer();
    return child;
}

}  // namespace

// The snapshot's render command with everything it needs alive until it and the clean-up after it
// have run: the popup and the nodes drawn into the snapshot (the render textures are kept by the
// renderer's own commands). Freed when the clean-up action is done or dropped.
struct Popup::SnapshotJob {
    CustomCommand command;
    Popup* popup = nullptr;
    std::vector<Node*> drawn;

    // Gives back the references showOnScene() took on the popup and on each node drawn.
    ~SnapshotJob() {
        // Deferred to the end of the frame: the job may go while the popup's own clean-up runs.
        for (Node* n : drawn) n->autorelease();
        if (popup) popup->autorelease();
    }
};

namespace {

// Jobs whose command is queued but has not run yet. Never freed: a job left here when the
// director goes down stays reachable to the end of the process.
std::vector<std::shared_ptr<void>>& pendingJobs() {
    // The list is untyped, but each pointer keeps the deleter of the SnapshotJob it was made from,
    // and snapshotCommandRan() casts it back.
    static auto* jobs = new std::vector<std::shared_ptr<void>>();
    return *jobs;
}

}  // namespace

// ---- factories ----

Popup* Popup::make(PopupContentKind kind, PopupButtons buttons, const std::function<void(Popup*)>& setup) {
    // setup runs inside this call, which is why the factories may capture their arguments by
    // reference. A popup whose init() fails is deleted at once; a good one is autoreleased, so the
    // caller has to show or retain it before the pool drains.
    auto* p = new (std::nothrow) Popup();
    if (!p) return nullptr;
    p->_contentKind = kind;
    p->_buttons = buttons;
    setup(p);
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

Popup* Popup::createWithText(const std::string& text, const std::string& title, PopupButtons buttons) {
    return make(PopupContentKind::TEXT, buttons, [&](Popup* p) {
        p->_text = text;
        p->_title = title;
    });
}

Popup* Popup::createWithImage(const std::string& imageName, PopupButtons buttons) {
    return make(PopupContentKind::IMAGE, buttons, [&](Popup* p) { p->_imageName = imageName; });
}

Popup* Popup::createWithImageAndText(const std::string& imageName, const std::string& text,
                                     const std::string& title, PopupButtons buttons) {
    return make(PopupContentKind::IMAGE_AND_TEXT, buttons, [&](Popup* p) {
        p->_imageName = imageName;
        p->_text = text;
        p->_title = title;
    });
}

Popup* Popup::create(Node* node, PopupButtons buttons) {
    return make(PopupContentKind::NODE, buttons, [&](Popup* p) { p->_customNode = node; });
}

Popup::Popup() = default;

Popup::~Popup() {
    releaseRetained();
}

void Popup::releaseRetained() {
    safeRelease(_snapshot);
    safeRelease(_blur);
    safeRelease(_blurred);
    safeRelease(_background);
}

void Popup::setBackground(Sprite* background) {
    // Retained before the old one is released, so that setting the same sprite again does not free
    // it.
    if (background) background->retain();
    safeRelease(_background);
    _background = background;
}

// ---- layout ----

bool Popup::init() {
    if (!Layer::init()) return false;
    MyResources* res = MyResources::getInstance();

    // Not retained here: the autorelease pool keeps it until addChild() at the end of init(), and
    // an early return simply lets it go.
    _content = Layer::create();
    if (!_content) return false;

    // Title panel.
    int titleLines = 1;
    Label* title = makeLabel(_title, kTitleFontSize, kLabelWidth, titleLines);
    if (!title) return false;
    // A title of one line gives 44 + 61 = 105 points, and each further line adds its own height.
    float tH = panelHeightFor(title, titleLines, kTitleFontSize + 61.f);
    Scale9Sprite* titlePanel = res->createScale9Sprite("panel_title.png", Size(kPanelWidth, tH));
    if (!titlePanel) return false;
    title->setPosition(267.f, tH / 2.f);
    titlePanel->addChild(title);
    _content->addChild(titlePanel);

    // Body panel.
    Scale9Sprite* body = res->createScale9Sprite("panel_content.png", Size(kPanelWidth, kDefaultBodyHeight));
    if (!body) return false;
    float cH = kDefaultBodyHeight;
    switch (_contentKind) {
        case PopupContentKind::TEXT: {
            int lines = 1;
            Label* text = makeLabel(_text, kBodyFontSize, kLabelWidth, lines);
            if (!text) return false;
            text->setTextColor(BODY_TEXT_COLOR);
            cH = panelHeightFor(text, lines, kBodyFontSize + 81.f);
            body->setContentSize(Size(kPanelWidth, cH));
            text->setPosition(kPanelWidth / 2.f, cH / 2.f);
            body->addChild(text);
            break;
        }
        case PopupContentKind::IMAGE: {
            Sprite* image = Sprite::createWithSpriteFrameName(_imageName);
            if (!image) {
                log("Popup: no sprite frame %s", _imageName.c_str());
                return false;
            }
            // A picture popup has no title. With the panel removed and its height set to 0, the
            // block below is measured without it; the null pointer keeps the panel from being
            // positioned later.
            titlePanel->removeFromParent();
            titlePanel = nullptr;
            tH = 0.f;
            const Size s = image->getContentSize();
            cH = s.height;
            body->setContentSize(s);
            image->setPosition(s.width / 2.f, s.height / 2.f);
            body->addChild(image);
            break;
        }
        case PopupContentKind::IMAGE_AND_TEXT: {
            Sprite* image = Sprite::createWithSpriteFrameName(_imageName);
            if (!image) {
                log("Popup: no sprite frame %s", _imageName.c_str());
                return false;
            }
            int lines = 1;
            Label* text = makeLabel(_text, kBodyFontSize, kImageLabelWidth, lines);
            if (!text) return false;
            text->setTextColor(BODY_TEXT_COLOR);
            const float hI = image->getContentSize().height;
            // The picture and 40 points above it are added to the text's share. With one line of
            // text and a picture 200 high this is 111 + 200 + 40 = 351; the picture's centre is
            // then at 211 and the text's at 55.5, the middle of what is left.
            cH = panelHeightFor(text, lines, kBodyFontSize + 81.f) + hI + 40.f;
            body->setContentSize(Size(kPanelWidth, cH));
            image->setPosition(267.5f, cH - hI / 2.f - 40.f);
            text->setPosition(267.5f, (cH - hI - 40.f) / 2.f);
            body->addChild(image);
            body->addChild(text);
            break;
        }
        case PopupContentKind::NODE:
            // The body takes the node's height but keeps the panel width. Without a node it stays
            // empty at its default height.
            if (_customNode) {
                cH = _customNode->getContentSize().height;
                body->setContentSize(Size(kPanelWidth, cH));
                body->addChild(_customNode);
            }
            break;
    }
    _content->addChild(body);

    // Buttons.
    Node* okNormal = buttonFace("button_normal.png", "check.png");
    Node* okSelected = buttonFace("button_green.png", "check_pressed.png");
    if (!okNormal || !okSelected) return false;
    MenuItemSprite* ok = MenuItemSprite::create(okNormal, okSelected, [this](Ref*) { hide(true, false); });
    if (!ok) return false;
    MenuItem* second = nullptr;
    if (_buttons == PopupButtons::OK_CANCEL) {
        Node* cancelNormal = buttonFace("button_normal.png", "x.png");
        Node* cancelSelected = buttonFace("button_orange.png", "x_pressed.png");
        if (!cancelNormal || !cancelSelected) return false;
        second = MenuItemSprite::create(cancelNormal, cancelSelected, [this](Ref*) { hide(false, false); });
        if (!second) return false;
        // The centres are 182 + 34 = 216 apart, so the buttons stand at -108 and 108 with the gap
        // between them.
        const float x = (kButtonWidth + kButtonGap) / 2.f;
        second->setPosition(-x, 0.f);
        ok->setPosition(x, 0.f);
    } else if (_buttons == PopupButtons::OK_EXTRA && _extraButton) {
        const float w = _extraButton->rect().size.width;
        // f is half the width of the whole row, so that buttons of unequal width are still centred
        // together. An extra item 250 wide gives f = 233: its centre goes to -108 and that of OK
        // to 142, again with 34 points between them.
        const float f = (w + kButtonGap + kButtonWidth) / 2.f;
        second = _extraButton;
        second->setPosition(-(f - w / 2.f), 0.f);
        ok->setPosition(f - kButtonWidth / 2.f, 0.f);
    } else {
        // OK alone; OK_EXTRA without an extra item is the same.
        ok->setPosition(0.f, 0.f);
    }
    Menu* menu = second ? Menu::create(ok, second) : Menu::create(ok);
    if (!menu) return false;
    _content->addChild(menu);

    // The block (title, body, gap, buttons) centred on the screen.
    const Size vs = Director::getInstance()->getVisibleSize();
    // With a title of 105 and a body of 231, the block is 105 + 231 + 15 + 70 = 421 high. On a
    // screen 1280 high its top is at 210.5 + 640 = 850.5, and the parts are placed downwards from
    // there.
    const float top = (tH + cH + kBlockGap + kButtonHeight) / 2.f + vs.height / 2.f;
    if (titlePanel) titlePanel->setPosition(vs.width / 2.f, top - tH / 2.f);
    body->setPosition(vs.width / 2.f, top - tH - cH / 2.f);
    menu->setPosition(vs.width / 2.f, top - tH - cH - kBlockGap - kButtonHeight / 2.f);

    // Keeps the content unseen while the snapshot is made; showContentAndBg() scales it up.
    _content->setScale(0.f);
    addChild(_content, 1);
    return true;
}

// ---- showing ----

void Popup::show(Node* parent) {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    // No parent and the running scene mean the same. Another parent is waited for until it is the
    // running scene itself, so a node inside a scene does not qualify.
    if (!parent || parent == running) {
        if (!running) {
            ENGINE_ASSERT(running != nullptr, "Popup::show: no running scene");
            return;
        }
        running->addChild(this, 1);
        return;
    }
    // Not running yet: try again every frame. The retry's closure holds the popup, and lets it go
    // also when the parent goes away without ever running.
    retain();
    std::shared_ptr<Popup> keep(this, [](Popup* p) { p->release(); });
    // Each try calls show() again, which either adds the popup or sets up the next wait with a
    // reference of its own.
    parent->runAction(Sequence::create(DelayTime::create(kRetryInterval),
                                       CallFunc::create([keep, parent]() { keep->show(parent); })));
}

void Popup::onEnter() {
    Layer::onEnter();
    // The flag pairs each holdDrawing() with one releaseDrawing() in onExit().
    if (!_holdsDrawing) {
        _holdsDrawing = true;
        Director::getInstance()->holdDrawing();
    }
    _s_popups.push_back(this);
    // This popup is already in the list, so a size of 1 means that no other lies beneath it.
    if (_s_popups.size() == 1) {
        showOnScene();
    } else {
        showOnPopups();
    }
    if (!_keyListener) {
        _keyListener = EventListenerKeyboard::create();
        // Retained because onExit() needs the pointer to remove the listener.
        _keyListener->retain();
        _keyListener->onKeyPressed = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
        _keyListener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
            event->stopPropagation();
            // hide() may call a handler that drops the popup; this reference keeps it until the
            // key handler is done.
            retain();
            if (code == EventKeyboard::KeyCode::KEY_BACK) {
                hide(false, false);
            } else if (code == EventKeyboard::KeyCode::KEY_KP_ENTER) {
                hide(true, false);
            }
            release();
        };
        // Owned by the popup, so covering it pauses its keys too.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            _keyListener, kKeyListenerPriority, this);
    }
}

// Pauses the screen's layer and queues two off-screen passes, a small copy and its blur. Nothing
// is drawn yet when this returns, so the content has to wait for snapshotCommandRan() and
// snapshotCleanup(). With a background already set, or without a layer or textures, it appears
// directly.
void Popup::showOnScene() {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    Node* scene = director->getRunningScene();
    if (!scene) scene = getParent();
    Layer* layer = nullptr;
    if (scene) {
        for (Node* child : scene->getChildren()) {
            // The first layer at order 0 is taken for the screen; show() adds popups at order 1,
            // so they are passed over.
            if (child != this && child->getLocalZOrder() == 0) {
                if ((layer = dynamic_cast<Layer*>(child))) break;
            }
        }
    }
    if (!layer) {
        ENGINE_ASSERT(layer != nullptr, "Popup: the running scene has no layer at local z-order 0");
        showContentAndBg();
        return;
    }

    // Nothing beneath may keep a stroke or a held key going.
    static const int kIds[] = {0, 1, 2, 3, 4};
    static const float kZeros[] = {0.f, 0.f, 0.f, 0.f, 0.f};
    if (GLView* view = director->getOpenGLView()) {
        view->handleTouchesCancel(5, kIds, kZeros, kZeros);
        view->releaseHeldKeys();
    } else {
        for (int id : kIds) dispatcher->dispatchTouchCancelled(id);
    }

    // Has to follow the cancellations above: paused listeners would not receive them, and a
    // pressed button would stay pressed. The layer is retained because onExit() must still resume
    // it, even if it has left the scene by then.
    dispatcher->pauseEventListenersForTarget(layer, true);
    layer->retain();
    _pausedLayer = layer;

    if (_background) {
        showContentAndBg();
        return;
    }

    const Size vs = director->getVisibleSize();
    const float W = vs.width;
    const float H = vs.height;
    // A 720 x 1280 screen gives w = 72, so the picture fills a 72 x 128 strip of the square
    // texture.
    const float w = W / H * kSnapshotHeight;
    const int side = static_cast<int>(kSnapshotHeight);

    // The screen at 128 / H scale into the lower-left w x 128 of a small texture.
    _snapshot = RenderTexture::create(side, side);
    _blurred = RenderTexture::create(side, side);
    if (!_snapshot || !_blurred) {
        // Neither texture has been retained yet, so the pointers are cleared before
        // releaseRetained() could release them.
        _snapshot = _blurred = nullptr;
        log("Popup: cannot make the background textures");
        showContentAndBg();
        return;
    }
    _snapshot->retain();
    _blurred->retain();
    _snapshot->setKeepMatrix(true);
    _snapshot->setVirtualViewport(Vec2::kZero, Rect(0.f, 0.f, W, H), Rect(0.f, 0.f, w, kSnapshotHeight));

    Color4F clear(0.f, 0.f, 0.f, 1.f);
    // The layer's own fill is not among the children drawn below, so its colour becomes the clear
    // colour. Other layers get black.
    if (auto* colorLayer = dynamic_cast<LayerColor*>(layer)) {
        const Color3B c = colorLayer->getColor();
        clear = Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
    }

    auto job = std::make_shared<SnapshotJob>();
    retain();
    job->popup = this;

    _snapshot->beginWithClear(clear.r, clear.g, clear.b, clear.a);
    for (Node* child : layer->getChildren()) {
        if (child == this) continue;
        Node* drawn = snapshotPartOf(child);
        if (!drawn) continue;
        drawn->retain();
        job->drawn.push_back(drawn);
        _snapshot->drawNode(drawn);
    }
    _snapshot->end();

    Texture2D* snapshotTexture = _snapshot->getSprite() ? _snapshot->getSprite()->getTexture() : nullptr;
    _blur = SpriteBlur::createWithTexture(snapshotTexture, Rect(0.f, 0.f, w, kSnapshotHeight));
    if (_blur) {
        _blur->retain();
        _blur->setPosition(w / 2.f, kSnapshotHeight / 2.f);
        _blur->setBlurSize(kBlurSize);
        _blur->setBlurSampleNum(kBlurSampleNum);
    }

    // Queued after the first pass because the blur reads that pass's texture.
    _blurred->beginWithClear(0.f, 0.f, 0.f, 1.f);
    if (_blur) _blurred->drawNode(_blur);
    _blurred->end();

    Texture2D* blurredTexture = _blurred->getSprite() ? _blurred->getSprite()->getTexture() : nullptr;
    Sprite* background = Sprite::createWithTexture(blurredTexture, Rect(0.f, 0.f, w, kSnapshotHeight));
    if (background) {
        // The picture is enlarged many times, so it is sampled smoothly instead of in blocks.
        if (blurredTexture) blurredTexture->setAntiAliasTexParameters();
        background->setPosition(W / 2.f, H / 2.f);
        // Undoes the reduction: 1280 / 128 = 10 turns the 72 x 128 strip back into 720 x 1280.
        background->setScale(H / kSnapshotHeight);
    }
    setBackground(background);
    _opaqueBackground = background && blurredTexture;

    // Runs in this frame's render pass after both render textures; the content appears once the
    // blurred picture exists.
    _snapshotPending = true;
    SnapshotJob* raw = job.get();
    job->command.init(0.f);
    // The command gets a raw pointer because a shared one inside the job's own command would form
    // a cycle and the job would never be freed. The entry in pendingJobs() is the owner until the
    // command runs.
    job->command.func = [raw]() { snapshotCommandRan(raw); };
    pendingJobs().push_back(job);
    director->getRenderer()->addCommand(&job->command);
}

// Runs in the middle of the render pass, so it leaves the scene graph alone and hands the rest to
// an action or to the scheduler.
void Popup::snapshotCommandRan(SnapshotJob* job) {
    std::vector<std::shared_ptr<void>>& jobs = pendingJobs();
    auto it = std::find_if(jobs.begin(), jobs.end(),
                           [job](const std::shared_ptr<void>& j) { return j.get() == job; });
    if (it == jobs.end()) return;
    // Ownership moves here before the entry is erased; otherwise the erase could free the job
    // together with the command now being executed.
    std::shared_ptr<SnapshotJob> hold = std::static_pointer_cast<SnapshotJob>(*it);
    jobs.erase(it);
    Popup* popup = job->popup;
    if (popup->isRunning()) {
        // The closure holds the job, and with it the popup, until the action has run or is
        // dropped.
        popup->runAction(CallFunc::create([hold]() { hold->popup->snapshotCleanup(); }));
    } else {
        // Hidden or its scene gone before the picture was made: only let go, after this pass.
        popup->_snapshotPending = false;
        Director::getInstance()->getScheduler()->performFunctionInMainThread([hold]() {});
    }
}

void Popup::snapshotCleanup() {
    _snapshotPending = false;
    // The copy and the blur node are no longer needed once the blurred picture exists. _blurred
    // stays, as the background shows its texture.
    safeRelease(_snapshot);
    safeRelease(_blur);
    showContentAndBg();
}

void Popup::showOnPopups() {
    // This popup is the last entry, so the one before it lies directly below. onEnter() comes here
    // only with two or more in the list.
    _popupBelow = _s_popups[_s_popups.size() - 2];
    _popupBelow->retain();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->pauseEventListenersForTarget(_popupBelow, true);
    // The screen stays paused on this popup's account too, so it stays blocked whichever of the
    // stacked popups goes first.
    if (Node* layer = _popupBelow->_pausedLayer) {
        dispatcher->pauseEventListenersForTarget(layer, true);
        layer->retain();
        _pausedLayer = layer;
    }
    // So are the popups further down, in case the one below goes first.
    for (std::size_t i = 0; i + 2 < _s_popups.size(); ++i) {
        Popup* p = _s_popups[i];
        dispatcher->pauseEventListenersForTarget(p, true);
        p->retain();
        _popupsFurtherBelow.push_back(p);
    }

    if (!_background) {
        Sprite* below = _popupBelow->_background;
        Texture2D* texture = below ? below->getTexture() : nullptr;
        if (texture) {
            const Size vs = director->getVisibleSize();
            const float w = vs.width / vs.height * kSnapshotHeight;
            // A sprite of its own is needed because a node has one parent and each popup fades
            // separately. The texture is shared and held by the new sprite, so the popup below may
            // go first.
            Sprite* background = Sprite::createWithTexture(texture, Rect(0.f, 0.f, w, kSnapshotHeight));
            if (background) {
                background->setPosition(vs.width / 2.f, vs.height / 2.f);
                background->setScale(vs.height / kSnapshotHeight);
            }
            setBackground(background);
            _opaqueBackground = background && _popupBelow->_opaqueBackground;
        }
    }
    showContentAndBg();
}

bool Popup::coversScreen() const {
    if (!_opaqueBackground || !isVisible() || getScaleX() != 1.f || getScaleY() != 1.f ||
        getPosition() != Vec2::kZero)
        return false;
    // A running action rules the backdrop out even at full opacity, since a fade-out begins at 255
    // and would uncover the screen in the next frames.
    return _background->getParent() == this && _background->isVisible() && _background->getOpacity() == 255 &&
           _background->getNumberOfRunningActions() == 0;
}

void Popup::showContentAndBg() {
    // Also stops the case where hide() came while the snapshot was pending: the closing animation
    // already runs and must not be mixed with an opening one.
    if (_animating) return;
    _animating = true;
    if (_background) {
        _background->setOpacity(0);
        if (!_background->getParent()) addChild(_background, 0);
        _background->runAction(FadeIn::create(kAnimationTime));
    }
    // Each stacked popup is drawn one order above the one it covers: the first at 1, the next at
    // 2.
    if (_popupBelow) setLocalZOrder(_popupBelow->getLocalZOrder() + 1);
    _content->runAction(Sequence::create(EaseIn::create(ScaleTo::create(kAnimationTime, 1.f), 1.f),
                                         CallFunc::create([this]() {
                                             // Cleared before the handlers so that a hide() called
                                             // from onShown starts at once instead of being
                                             // postponed.
                                             _animating = false;
                                             retain();
                                             if (onShown) onShown();
                                             if (_pendingHide) {
                                                 // Moved out before the call: if onShown has already
                                                 // begun to hide, the pending request finds
                                                 // _animating set and stores itself again, which must
                                                 // not overwrite the function being run.
                                                 std::function<void()> pending = std::move(_pendingHide);
                                                 _pendingHide = nullptr;
                                                 pending();
                                             }
                                             release();
                                         })));
}

// ---- hiding ----

bool Popup::hide(bool ok, bool immediately) {
    // A request during an animation is kept and false is returned, though the popup may still
    // close later. A newer request replaces the kept one. It runs after the opening animation; one
    // made while closing is not run, as hideFinished() does not look at it.
    if (_animating) {
        _pendingHide = [this, ok, immediately]() { hide(ok, immediately); };
        return false;
    }
    // Asked when hiding would really begin, not when it is postponed. A refusal leaves the popup
    // as it was.
    if (onWillHide && !onWillHide(ok)) return false;
    _animating = true;
    if (immediately) {
        // Skips the animation but still ends in hideFinished(), so onHidden is called on this path
        // too.
        runAction(Sequence::create(DelayTime::create(kEndDelay),
                                   CallFunc::create([this, ok]() { hideFinished(ok); })));
    } else {
        if (_background) _background->runAction(FadeOut::create(kAnimationTime));
        _content->runAction(Sequence::create(EaseOut::create(ScaleTo::create(kAnimationTime, 0.f), 1.f),
                                             DelayTime::create(kEndDelay),
                                             CallFunc::create([this, ok]() { hideFinished(ok); })));
    }
    return true;
}

void Popup::hideFinished(bool ok) {
    _animating = false;
    // onHidden may replace the scene or remove the popup, so an extra reference carries it through
    // removeFromParent(). The handler runs while the popup is normally still in the scene; leaving
    // it then triggers onExit().
    retain();
    if (onHidden) onHidden(ok);
    removeFromParent();
    release();
}

// Undoes onEnter() whichever way the popup leaves, through hide() or because its scene went away.
void Popup::onExit() {
    Layer::onExit();
    if (_holdsDrawing) {
        _holdsDrawing = false;
        Director::getInstance()->releaseDrawing();
    }
    releaseRetained();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (_keyListener) {
        // The listener's callback uses this popup, so it is removed from the dispatcher before the
        // reference is dropped.
        dispatcher->removeEventListener(_keyListener);
        safeRelease(_keyListener);
    }
    if (_pausedLayer) {
        // Resumes what this popup itself paused; the pauses of other stacked popups are left to
        // their own onExit().
        dispatcher->resumeEventListenersForTarget(_pausedLayer, true);
        safeRelease(_pausedLayer);
    }
    // Searched for rather than popped from the end, because a popup lower in the stack may leave
    // first.
    auto it = std::find(_s_popups.begin(), _s_popups.end(), this);
    if (it != _s_popups.end()) _s_popups.erase(it);
    if (_popupBelow) {
        dispatcher->resumeEventListenersForTarget(_popupBelow, true);
        safeRelease(_popupBelow);
    }
    // Matches the pause and the retain made for each of these in showOnPopups().
    for (Popup* p : _popupsFurtherBelow) {
        dispatcher->resumeEventListenersForTarget(p, true);
        p->release();
    }
    _popupsFurtherBelow.clear();
}
