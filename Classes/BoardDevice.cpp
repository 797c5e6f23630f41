/*
 * Gathers the screen facts for placing a board: the frame size is read at once, while the four
 * Java-side values are stored as lambdas that make their call when run.
 */
#include "Classes/BoardDevice.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "platform/JavaSide.h"

BoardGeometry::Device BoardDevice::current() {
    BoardGeometry::Device d;
    // Without a GL view the frame size keeps Device's defaults.
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        d.frameWidth = static_cast<int>(view->getFrameSize().width);
        d.frameHeight = static_cast<int>(view->getFrameSize().height);
    }
    d.manufacturer = [] { return platform::JavaSide::getManufacturer(); };
    d.model = [] { return platform::JavaSide::getModel(); };
    d.realWidth = [] { return platform::JavaSide::getScreenRealWidth(); };
    d.realHeight = [] { return platform::JavaSide::getScreenRealHeight(); };
    return d;
}
