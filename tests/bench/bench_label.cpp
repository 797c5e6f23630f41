// A label taking a new text of n letters (the old letters leave, the new ones come), with the
// headless font metrics: linear in n, as a page's long bar title needs.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Font.h"
#include "engine/Label.h"
#include "engine/base/Ref.h"

namespace {

void BM_LabelNewText(benchmark::State& state) {
    engine::HeadlessFontMetrics metrics;
    engine::Font::setHeadlessMetrics(&metrics);
    const std::string a(static_cast<size_t>(state.range(0)), 'a');
    const std::string b(static_cast<size_t>(state.range(0)), 'b');
    engine::Label* label = engine::Label::createWithTTF(engine::TTFConfig{"fonts/GodoM.ttf", 10.f}, a);
    label->retain();
    bool flip = false;
    for (auto _ : state) {
        label->setString(flip ? a : b);
        flip = !flip;
    }
    state.SetComplexityN(state.range(0));
    label->release();
    engine::AutoreleasePool::getInstance()->clear();
    engine::Font::setHeadlessMetrics(nullptr);
}
BENCHMARK(BM_LabelNewText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
