/*
 * Times the director's main loop on a scene that is built once beforehand, so creating the texture
 * and the sprites stays out of the figures. The loop itself changes nothing in the scene, and the
 * renderer's draw call count is reported beside the time.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Layer.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

using namespace engine;

// One frame of a 30x30 board: 900 cells and 900 overlays from one sheet texture over a colour
// layer, at the 720x1280 design size.
void BM_Draw1800SpritesOneTexture(benchmark::State& state) {
    OffscreenGLView* view = OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        state.SkipWithError("no EGL device");
        return;
    }
    Director* d = Director::getInstance();
    d->setOpenGLView(view);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<unsigned char> px(64 * 64 * 4, 200);
    auto* tex = new Texture2D();
    tex->initWithRGBAData(px.data(), 64, 64);
    scene->addChild(LayerColor::create(Color4B(65, 91, 114, 255), 520, 520));
    for (int layer = 0; layer < 2; ++layer) {
        for (int i = 0; i < 900; ++i) {
            // The first pass cuts its rectangle at x 0 and the second at x 32, which ends at 49
            // and so stays inside the 64 pixel wide texture.
            Sprite* s = Sprite::createWithTexture(tex, Rect(layer * 32.f, 0, 17, 17));
            const int row = i / 30;
            // For example i = 31 is row 1, column 1, placed at (118, 218).
            s->setPosition(Vec2(100 + (i % 30) * 18.f, 200 + row * 18.f));
            scene->addChild(s, layer);
        }
    }
    // One frame runs untimed, so that first-frame work is not counted in the loop.
    d->mainLoop(1.f / 60);
    for (auto _ : state) {
        d->mainLoop(1.f / 60);
    }
    // Read before destroyInstance, since the renderer is reached through the director.
    state.counters["draw_calls"] =
        static_cast<double>(static_cast<GLRenderer*>(d->getRenderer())->getDrawCallCount());
    state.counters["sprites"] = 1800;
    Director::destroyInstance();
    tex->release();
}
BENCHMARK(BM_Draw1800SpritesOneTexture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
