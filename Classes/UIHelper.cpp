/*
 * SetAnchor passes the node's current y, the screen style and the visible height to AnchoredY;
 * frame pixels decide only the style, never the distance.
 */
#include "Classes/UIHelper.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Node.h"

namespace {

const float kNotchMargin = 74.88f;

}  // namespace

ScreenStyle UIHelper::GetScreenStyle(float w, float h) {
    // Tested before the ratio: 1125 x 2436, about 2.17, would otherwise be TALL and get no notch
    // margin.
    if (h == 2436.f || h == 1792.f || h == 2688.f) return ScreenStyle::NOTCHED;
    if (h / w >= 1.8f) return ScreenStyle::TALL;
    return ScreenStyle::NORMAL;
}

ScreenStyle UIHelper::GetScreenStyle() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return ScreenStyle::NORMAL;
    engine::Size frame = view->getFrameSize();
    return GetScreenStyle(frame.width, frame.height);
}

float UIHelper::GetMarginIPhoneX() {
    return kNotchMargin;
}

float UIHelper::AnchoredY(float y, ScreenAnchor anchor, ScreenStyle style, float visibleHeight) {
    float m = style == ScreenStyle::NOTCHED ? kNotchMargin : 0.f;
    // At visible height 1560, CENTER lowers y by 140 and BOTTOM by 280, or by 205.12 when notched.
    switch (anchor) {
        case ScreenAnchor::TOP:
            return y - m;
        case ScreenAnchor::CENTER:
            return y + 640.f - visibleHeight / 2.f;
        case ScreenAnchor::BOTTOM:
            return y + 1280.f - visibleHeight + m;
        default:
            return y;
    }
}

void UIHelper::SetAnchor(engine::Node* node, ScreenAnchor anchor) {
    if (!node) return;
    float h = engine::Director::getInstance()->getVisibleSize().height;
    // The shift starts from the current y, so a second call on the same node adds it again.
    node->setPositionY(AnchoredY(node->getPositionY(), anchor, GetScreenStyle(), h));
}
