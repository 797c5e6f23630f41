/*
 * Builds the dialog that follows a solved puzzle, turns it into a picture for sharing, and runs an
 * ad step before the caller's hide callback. init() assembles the body and fills the inherited
 * fields before Popup::init(); onEnter() then starts the animations on nodes init() kept. Sharing
 * spans a render pass: shareButtonLambda() queues the drawing, the save and a command, and that
 * command hands the result to the platform a frame later. The first hide() wraps onHidden, so the
 * caller's callback passes through afterHideAdLambda() and waits there for the kAdsDismissed
 * event.
 */
#include "Classes/ResultPopup.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BuildSettings.h"
#include "Classes/AdProbs.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/MyResources.h"
#include "Classes/UnityAds.h"
#include "Classes/logic/PuzzleFacts.h"
#include "Classes/logic/ResultRating.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "platform/JavaSide.h"

using namespace engine;

namespace {

const Color4B kPictureBackground(237, 233, 224, 255);
const Color3B kPictureTint(50, 50, 50);
const Color3B kTextColor(67, 93, 116);

// Returns a reference, so setRandomSource() can replace the function in place and later ad choices
// use the new one.
AfterClearAd::Random& randomSource() {
    static auto* random = new AfterClearAd::Random();  // empty: the C library's; lives to the process end
    return *random;
}
const Color4B kStarStripColor(67, 93, 116, 255);

constexpr float kContentWidth = 535.f;
constexpr float kContentHeight = 430.f;
// The picture square is centred in the frame square, leaving a border of (186 - 150) / 2 = 18
// units on each side.
constexpr float kFrameSide = 186.f;
constexpr float kPictureSide = 150.f;

// Gives null when the font or text yields no label; callers must test the result, since only the
// colour step is guarded here.
Label* makeTextLabel(const std::string& text, int size) {
    Label* label =
        Label::createWithTTF(MyResources::getInstance()->getFont(size), text, Label::HAlign::CENTER);
    if (label) label->setColor(kTextColor);
    return label;
}

// A button face: a nine-slice with an icon at its centre.
Node* shareFace(const char* frame, const char* icon) {
    // A missing frame returns null, which makes init() fail, while a missing icon only leaves the
    // face plain. The icon sits at 91, 35, half of 182 by 70.
    Scale9Sprite* face = MyResources::getInstance()->createScale9Sprite(frame, Size(182.f, 70.f));
    if (!face) return nullptr;
    if (Sprite* mark = Sprite::createWithSpriteFrameName(icon)) {
        mark->setPosition(91.f, 35.f);
        face->addChild(mark);
    }
    return face;
}

// One share: the render texture, the caption layer and the command that runs after the save in
// the render pass. Kept here until the command has run, so a dropped queue cannot free it early.
struct ShareJob {
    // The renderer is given the address of this member, so the job has to stay at one place in
    // memory until the command has run.
    CustomCommand command;
    ResultPopup* popup = nullptr;      // retained
    RenderTexture* texture = nullptr;  // retained
    Layer* caption = nullptr;          // retained
    std::string captionText;
    std::string path;
    bool saved = false;

    // Each pointer is released only if set, so a pointer may be stored here only together with a
    // retain.
    ~ShareJob() {
        if (texture) texture->release();
        if (caption) caption->release();
        if (popup) popup->release();
    }
};

std::vector<std::shared_ptr<ShareJob>>& pendingShares() {
    // Lives until the process ends: a command may run after any scene has gone.
    static auto* jobs = new std::vector<std::shared_ptr<ShareJob>>();
    return *jobs;
}

// Runs inside the render pass. The raw pointer is compared with the list before it is
// dereferenced, so a job no longer listed is ignored and the drawing hold is not released twice.
void shareRenderCommandLambda(ShareJob* raw) {
    std::vector<std::shared_ptr<ShareJob>>& jobs = pendingShares();
    auto it = std::find_if(jobs.begin(), jobs.end(),
                           [raw](const std::shared_ptr<ShareJob>& j) { return j.get() == raw; });
    if (it == jobs.end()) return;
    // Taking a reference before the erase matters: the list may hold the last one, and the job
    // contains the very command that is executing. The deferred lambda below carries the reference
    // on past this call.
    std::shared_ptr<ShareJob> hold = *it;
    jobs.erase(it);
    Director::getInstance()->releaseDrawing();
    // The file is written by now; the share sheet is opened on the next frame, outside the pass.
    auto shareAfterRenderLambda = [hold]() {
        if (hold->saved) share_img(hold->path.c_str(), hold->captionText.c_str());
    };
    // Actions advance only on a running node, so if the popup has been hidden meanwhile the
    // scheduler delivers the call instead.
    if (hold->popup->isRunning()) {
        hold->popup->runAction(CallFunc::create(shareAfterRenderLambda));
    } else {
        Director::getInstance()->getScheduler()->performFunctionInMainThread(shareAfterRenderLambda);
    }
}

}  // namespace

extern "C" void share_img(const char* path, const char* text) {
    // Null becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    platform::JavaSide::shareImg(path ? path : "", text ? text : "");
}

ResultPopup* ResultPopup::create(const std::string& imageKey, const std::string& title, Image* image,
                                 int clearTimeMs) {
    return createWith<ResultPopup>(imageKey, title, image, clearTimeMs);
}

ResultPopup::ResultPopup() = default;
ResultPopup::~ResultPopup() = default;

std::string ResultPopup::shareCaption() {
    return MyResources::getInstance()->getString("app_name") + " - " + PULO_APP_URL_DEFAULT;
}

// Returns false on the first part that cannot be made. The title parameter becomes the label under
// the picture, while the popup's own title is a rating message.
bool ResultPopup::init(const std::string& imageKey, const std::string& title, Image* image, int clearTimeMs) {
    if (!image) {
        engine::log("ResultPopup: no picture");
        return false;
    }
    MyResources* res = MyResources::getInstance();
    // The board size is the picture's width in pixels, so one pixel stands for one cell. It
    // selects the rating message here and weighs in the ad choice after the hide.
    _boardSize = image->getWidth();
    _title = res->getString(ResultRating::messageKey(ResultRating::messageNumber(_boardSize, clearTimeMs)));

    Layer* content = Layer::create();
    content->setContentSize(Size(kContentWidth, kContentHeight));

    Scale9Sprite* frame = res->createScale9Sprite("frame_orange.png", Size(kFrameSide, kFrameSide));
    if (!frame) return false;
    // Anchored at its top centre, the frame spans y 226 to 412 in the 430-high body; the title
    // label, star strip and time label follow below it.
    frame->setAnchorPoint(Vec2(0.5f, 1.f));
    frame->setPosition(Vec2(267.5f, 412.f));
    const Vec2 frameCentre(kFrameSide / 2, kFrameSide / 2);

    LayerColor* back = LayerColor::create(kPictureBackground, kPictureSide, kPictureSide);
    // A layer ignores its anchor when positioned by default; with that left on, its lower left
    // corner would land on the frame's centre.
    back->setIgnoreAnchorPointForPosition(false);
    back->setAnchorPoint(Vec2(0.5f, 0.5f));
    back->setPosition(frameCentre);
    frame->addChild(back);

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        engine::log("ResultPopup: cannot make the picture's texture");
        if (texture) texture->release();
        return false;
    }
    // Nearest-pixel sampling keeps the cells sharp when enlarged: a picture 15 pixels wide is
    // scaled by 150 / 15 = 10.
    texture->setAliasTexParameters();
    Sprite* picture = Sprite::createWithTexture(texture);
    // The sprite holds its own reference, so this drops the one from new; if no sprite was made,
    // it frees the texture.
    texture->release();
    if (!picture) return false;
    picture->setAnchorPoint(Vec2(0, 0));
    picture->setPosition(Vec2(0, 0));
    picture->setScale(kPictureSide / picture->getContentSize().width);
    if (GLProgram* invert = res->getInvertShader()) picture->setGLProgram(invert);
    picture->setColor(imageKey == PuzzleFacts::kRedPuzzle ? PuzzleFacts::kRedPuzzleColor : kPictureTint);
    back->addChild(picture);

    // Six rays stand 60 degrees apart, at 0, 60 and so on to 300. The anchor near the image's
    // bottom edge makes each turn about the frame's centre, and z-order -1 puts them behind the
    // frame.
    for (int i = 0; i < 6; ++i) {
        Sprite* ray = Sprite::createWithSpriteFrameName("effect_light_one.png");
        if (!ray) return false;
        ray->setAnchorPoint(Vec2(0.525f, 0.014f));
        ray->setPosition(frameCentre);
        ray->setRotation(60.f * i);
        frame->addChild(ray, -1);
        _rays[i] = ray;
    }
    content->addChild(frame, 10);

    Label* titleLabel = makeTextLabel(title, 32);
    if (!titleLabel) return false;
    titleLabel->setPosition(Vec2(267.5f, 197.f));
    content->addChild(titleLabel, 20);

    LayerColor* strip = LayerColor::create(kStarStripColor, kContentWidth, 85.f);
    strip->setPosition(Vec2(0, 85.f));
    const char* starFrames[3] = {"big_star1.png", "big_star2.png", "big_star1.png"};
    const Vec2 starPositions[3] = {Vec2(196.5f, 36.5f), Vec2(267.5f, 42.5f), Vec2(338.5f, 36.5f)};
    for (int i = 0; i < 3; ++i) {
        Sprite* star = Sprite::createWithSpriteFrameName(starFrames[i]);
        if (!star) return false;
        star->setPosition(starPositions[i]);
        // The stars start at zero size and stay invisible until onEnter() grows them.
        star->setScale(0.f);
        strip->addChild(star);
        _stars[i] = star;
    }
    content->addChild(strip);

    ResultRating::Units units{res->getString("clear_time"), res->getString("hr"), res->getString("min"),
                              res->getString("sec")};
    _clearTimeText = ResultRating::clearTimeText(clearTimeMs, units);
    Label* timeLabel = makeTextLabel(_clearTimeText, 26);
    if (!timeLabel) return false;
    timeLabel->setPosition(Vec2(267.5f, 40.f));
    content->addChild(timeLabel);

    // The inherited fields from here to _extraButton describe the body and the button row to the
    // base class, so they must be set before Popup::init() is called.
    _customNode = content;
    _contentKind = PopupContentKind::NODE;
    _buttons = PopupButtons::OK_EXTRA;

    Node* normal = shareFace("button_normal.png", "share_a.png");
    Node* selected = shareFace("button_orange.png", "share_a_pressed.png");
    if (!normal || !selected) return false;
    _extraButton = MenuItemSprite::create(normal, selected, [this](Ref*) { shareButtonLambda(); });
    if (!_extraButton) return false;

    return Popup::init();
}

void ResultPopup::onEnter() {
    Popup::onEnter();
    // The stars start after 0.25, 0.5 and 0.75 seconds and grow for 0.25 each, so one begins as
    // the previous one ends and the last is full at 1 second.
    for (int i = 0; i < 3; ++i) {
        _stars[i]->runAction(Sequence::create(DelayTime::create(0.25f * (i + 1)),
                                              EaseOut::create(ScaleTo::create(0.25f, 1.f), 0.25f)));
    }
    // Ten degrees every 0.1 seconds gives a full turn in 3.6 seconds. All rays turn at the same
    // rate, which keeps their spacing.
    for (Node* ray : _rays) ray->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    MyResources::getInstance()->playFanfareSound();
}

// Draws the popup and a caption line into an off-screen texture, queues its save, then queues the
// command that continues the share.
void ResultPopup::shareButtonLambda() {
    Director* director = Director::getInstance();
    const Size vs = director->getVisibleSize();
    auto job = std::make_shared<ShareJob>();
    job->texture = RenderTexture::create(static_cast<int>(vs.width), static_cast<int>(vs.height));
    job->caption = Layer::create();
    if (!job->texture || !job->caption) {
        // Neither object has been retained yet, so both pointers are cleared to stop the job's
        // destructor from releasing them.
        job->texture = nullptr;
        job->caption = nullptr;
        engine::log("ResultPopup: cannot make the share picture");
        return;
    }
    job->texture->retain();
    job->caption->retain();
    // The popup is retained as well, since it may be hidden before the command runs.
    retain();
    job->popup = this;
    job->caption->setAnchorPoint(Vec2(0, 0));
    job->caption->setPosition(Vec2(0, 0));

    job->captionText = shareCaption();
    if (Label* label = Label::createWithTTF(MyResources::getInstance()->getFont(22), job->captionText)) {
        label->setVerticalAlignment(Label::VAlign::TOP);
        // Places the label's right edge 14 units from the right side: with a width of 720 and a
        // label of 300, the centre is at 720 - 150 - 14 = 556 and the edge at 706.
        label->setPosition(Vec2(vs.width - label->getContentSize().width / 2 - 14, 24));
        job->caption->addChild(label);
    }

    job->texture->begin();
    // The caption is drawn second so that it lies over the popup.
    job->texture->drawNode(this);
    job->texture->drawNode(job->caption);
    job->texture->end();

    job->path = FileUtils::getInstance()->getWritablePath() + kShareFileName;
    // A false result still goes on to queue the command, which must run to release the drawing
    // hold; it merely opens no share sheet.
    job->saved = job->texture->saveToFile(kShareFileName, RenderTexture::Format::PNG);
    engine::log("save %s: %s (%f, %f)", job->saved ? "success" : "fail", job->path.c_str(), vs.width,
                vs.height);

    ShareJob* raw = job.get();
    job->command.init(0.f);
    // The raw pointer is deliberate: a shared one stored in the job's own command would make the
    // job own itself and never be freed.
    job->command.func = [raw]() { shareRenderCommandLambda(raw); };
    // The job has to be listed before the command can run, because the command finds it through
    // this list. Adding the command after the save keeps it behind the save in the queue.
    pendingShares().push_back(job);
    director->getRenderer()->addCommand(&job->command);
    // The picture is written in the next render pass: that frame must be drawn.
    director->holdDrawing();
}

bool ResultPopup::hide(bool ok, bool immediately) {
    // A hide asked for during the opening animation comes back here when it ends; the ad step
    // wraps the caller's callback once.
    if (!_hideWrapped) {
        // Without this flag a repeated hide() would wrap the wrapper and run the ad step twice.
        // Callers must set onHidden before the first hide(), as a later assignment would replace
        // the wrapper and skip the ad step.
        _hideWrapped = true;
        std::function<void(bool)> wrapped = std::move(onHidden);
        onHidden = [this, wrapped](bool hiddenOk) { afterHideAdLambda(wrapped, hiddenOk); };
    }
    return Popup::hide(ok, immediately);
}

void ResultPopup::afterHideAdLambda(const std::function<void(bool)>& wrapped, bool ok) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The lambda has to exist before the listener it removes, so both share this slot, and the
    // listener pointer is filled in afterwards.
    struct Slot {
        EventListenerCustom* listener = nullptr;
        std::function<void(bool)> wrapped;
        bool ok = false;
    };
    auto slot = std::make_shared<Slot>();
    slot->wrapped = wrapped;
    slot->ok = ok;
    auto adsDismissedListenerLambda = [slot](EventCustom*) {
        // A cleared pointer means the step has already ended, so a second dismissal event cannot
        // call the callback again.
        if (!slot->listener) return;
        Director* director = Director::getInstance();
        director->getEventDispatcher()->removeEventListener(slot->listener);
        slot->listener = nullptr;
        auto adsDismissedCallFuncLambda = [slot]() {
            if (slot->wrapped) slot->wrapped(slot->ok);
        };
        // The delay of about one frame moves the callback out of the event dispatch. The running
        // scene carries the action because the popup is already hidden.
        if (Scene* scene = director->getRunningScene()) {
            scene->runAction(Sequence::create(DelayTime::create(1.f / 60.f),
                                              CallFunc::create(adsDismissedCallFuncLambda)));
        } else {
            ENGINE_ASSERT(false, "scene != nullptr");
            // With no scene to carry the action, the callback runs at once if execution continues
            // past the assert.
            adsDismissedCallFuncLambda();
        }
    };
    slot->listener = EventListenerCustom::create(kAdsDismissed, adsDismissedListenerLambda);
    // Owned by the screen under the popup: a video that never reports its end cannot leave a
    // listener that runs this screen's callback after the screen has gone.
    dispatcher->addEventListenerWithFixedPriority(slot->listener, 1,
                                                  Director::getInstance()->getRunningScene());

    const AdProbs* probs = AdProbs::getInstance();
    AfterClearAd::Weights weights;
    weights.admob = probs->_fullscreenAdmob;
    weights.video = probs->_fullscreenUnityadsVideo;
    weights.rewardedVideo = probs->_fullscreenUnityadsRewardedVideo;
    GooglePlayAds* admob = GooglePlayAds::getInstance();
    UnityAds* unity = UnityAds::getInstance();
    AfterClearAd::Loaded loaded;
    loaded.admobFullscreen = admob->isAdsReceived(AdsInterface::FULLSCREEN);
    loaded.unityVideo = unity->isAdsReceived(AdsInterface::VIDEO);
    loaded.unityRewardedVideo = unity->isAdsReceived(AdsInterface::REWARDED_VIDEO);
    // The listener is registered before this choice, so a dismissal sent while an ad is being
    // started is still caught.
    switch (AfterClearAd::choose(randomSource(), weights, _boardSize, loaded)) {
        case AfterClearAd::Choice::ADMOB_FULLSCREEN:
            engine::log("AdMob Fullscreen");
            admob->showAds(AdsInterface::FULLSCREEN);
            // Unlike the video cases, this one goes on to the dispatch below and does not wait for
            // the ad to report its end.
            break;
        case AfterClearAd::Choice::UNITY_VIDEO:
            engine::log("UnityAds Fullscreen");
            unity->showAds(AdsInterface::VIDEO);
            return;  // its dismissal ends the step
        case AfterClearAd::Choice::UNITY_REWARDED_VIDEO:
            engine::log("UnityAds Fullscreen Rewarded");
            unity->showAds(AdsInterface::REWARDED_VIDEO);
            return;
        case AfterClearAd::Choice::NOTHING:
            engine::log("Ad: Nothing to show!");
            break;
    }
    // Sending the event ourselves takes the same path as a finished video, so the caller's
    // callback has a single route.
    dispatcher->dispatchCustomEvent(kAdsDismissed);
}

// The source is shared by every result popup, so the replacement stays in force for later ones
// too.
void ResultPopup::setRandomSource(AfterClearAd::Random random) {
    randomSource() = std::move(random);
}
