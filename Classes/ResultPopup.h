#pragma once

#include <string>

#include "Classes/Popup.h"
#include "Classes/logic/AfterClearAd.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

// Shown when a puzzle is solved: the solved picture in a frame with turning light rays, the
// title, three stars, the clear time and a rating message for the board's size; a share button
// renders the screen with a caption into an image for the Java side's share sheet. Once hidden,
// the after-clear ad step ends with the "kAdsDismissed" event and then runs the caller's onHidden.
class ResultPopup : public Popup {
public:
    // The event that ends the after-clear ad step.
    static constexpr const char* kAdsDismissed = "kAdsDismissed";
    // The share picture, in the writable directory.
    static constexpr const char* kShareFileName = "pulo_share.png";

    // Null when the picture's texture cannot be made.
    static ResultPopup* create(const std::string& imageKey, const std::string& title, engine::Image* image,
                               int clearTimeMs);

    ResultPopup();
    ~ResultPopup() override;

    void onEnter() override;
    bool hide(bool ok, bool immediately) override;
    virtual bool init(const std::string& imageKey, const std::string& title, engine::Image* image,
                      int clearTimeMs);
    using Popup::init;

    // The rating message and the clear-time text as shown.
    const std::string& getRatingMessage() const { return _title; }
    const std::string& getClearTimeText() const { return _clearTimeText; }
    int getBoardSize() const { return _boardSize; }
    engine::Node* getRay(int i) const { return _rays[i]; }
    engine::Node* getStar(int i) const { return _stars[i]; }
    engine::MenuItem* getShareButton() const { return _extraButton; }

    // The draw of the after-clear ad, a number in [0, 1); empty gives the C library's back.
    // Tests give their own.
    static void setRandomSource(AfterClearAd::Random random);

    // The share caption: the app's name and the maker's web address.
    static std::string shareCaption();

private:
    void shareButtonLambda();
    void afterHideAdLambda(const std::function<void(bool)>& wrapped, bool ok);

    engine::Node* _rays[6] = {};
    engine::Node* _stars[3] = {};
    int _boardSize = 0;
    std::string _clearTimeText;
    bool _hideWrapped = false;
};

// Hands an image file and a caption to the Java side's share sheet; nothing when the method is
// missing.
extern "C" void share_img(const char* path, const char* text);
