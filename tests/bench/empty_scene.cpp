// The yardstick of bench_launch: the same engine and offscreen view as the app, an empty scene,
// one frame drawn and finished on the GPU, then the process ends. With `sprite` the scene holds
// one small textured sprite: the floor of any frame that draws a picture, since the driver then
// compiles its first shader. `sprite-curl` also loads libcurl (with its libraries) at the start
// and sets it up, as the app does for its downloads from its second frame on: the floor of a
// process that shows a picture and downloads.
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

int main(int argc, char** argv) {
    const bool curl = argc > 1 && std::strcmp(argv[1], "sprite-curl") == 0;
    if (curl) {
        // Opened, not linked, so the plain empty scene stays without it.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_GLOBAL);
        auto init = lib ? reinterpret_cast<int (*)(long)>(dlsym(lib, "curl_global_init")) : nullptr;
        if (!init || init(3 /* CURL_GLOBAL_DEFAULT */) != 0) {
            std::fprintf(stderr, "empty_scene: no libcurl\n");
            return 1;
        }
    }
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        std::fprintf(stderr, "empty_scene: no offscreen GL ES 2 context\n");
        return 1;
    }
    view->setDesignResolutionSize(720, 1280, engine::GLView::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    engine::Scene* scene = engine::Scene::create();
    if (argc > 1 && (std::strcmp(argv[1], "sprite") == 0 || curl)) {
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
