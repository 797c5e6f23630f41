// The yardstick of bench_launch: the same engine and offscreen view as the app, an empty scene,
// one frame drawn and finished on the GPU, then the process ends.
#include <GLES2/gl2.h>

#include <cstdio>

#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Scene.h"

int main() {
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        std::fprintf(stderr, "empty_scene: no offscreen GL ES 2 context\n");
        return 1;
    }
    view->setDesignResolutionSize(720, 1280, engine::GLView::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    director->runWithScene(engine::Scene::create());
    director->mainLoop(1.f / 60);
    glFinish();
    std::printf("first frame\n");
    return 0;
}
