// The yardstick of bench_launch: the same engine and offscreen view as the app, an empty scene,
// one frame drawn and finished on the GPU, then the process ends. With `sprite` the scene holds
// one small textured sprite: the floor of any frame that draws a picture, since the driver then
// compiles its first shader.
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

int main(int argc, char** argv) {
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        std::fprintf(stderr, "empty_scene: no offscreen GL ES 2 context\n");
        return 1;
    }
    view->setDesignResolutionSize(720, 1280, engine::GLView::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    engine::Scene* scene = engine::Scene::create();
    if (argc > 1 && std::strcmp(argv[1], "sprite") == 0) {
        const unsigned char white[4 * 4 * 4] = {255, 255, 255, 255};
        auto* texture = new engine::Texture2D();
        if (texture->initWithRGBAData(white, 4, 4)) {
            if (engine::Sprite* sprite = engine::Sprite::createWithTexture(texture)) scene->addChild(sprite);
        }
        texture->release();
    }
    director->runWithScene(scene);
    director->mainLoop(1.f / 60);
    glFinish();
    std::printf("first frame\n");
    return 0;
}
