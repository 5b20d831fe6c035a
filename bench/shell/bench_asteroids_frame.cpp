// One frame of the hidden game at its busiest: 32 rocks (8 large ones'
// worth of small pieces and the large ones themselves), the ship with 4
// bullets in flight, the saucer with its bullet, every rock textured,
// drawn off screen at 800 x 600 and at 1600 x 900 (a maximised window)
// through the game's scene. Each iteration advances the rules one 20 ms
// frame and draws it (what one timer tick costs); before each the rocks are
// brought back to 32 (a frame's hits split some). The tick is 20 ms;
// the frame should take under 5 ms.
//
// Run headless: QT_QPA_PLATFORM=offscreen CALYRA_AUDIO=silent bench_asteroids_frame

#include "app/shell/game/AsteroidsGame.h"
#include "bench/support/BenchMain.h"
#include "app/shell/game/GameResources.h"
#include "platform/owl/Module.h"
#include "platform/win/MultimediaClock.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

DWORD benchNow = 1000;
DWORD BenchClock() {
    return benchNow;
}

void FillTheSky(game::AsteroidsRules& rules, game::AsteroidsGame& scene) {
    while (rules.Asteroids.size() > 32) {
        rules.Asteroids.pop_back();
    }
    while (rules.Asteroids.size() < 32) {
        const int index = static_cast<int>(rules.Asteroids.size() % 3);
        auto rock = rules.MakeAsteroid(index, scene.RandomTexture());
        rock->SetPosition(game::RandomSigned(1000) * 0.001, game::RandomSigned(1000) * 0.0007);
        rock->SetVelocity(0.05, -0.03);
        rock->SetSpin(1.0);
        rules.Asteroids.push_front(rock);
    }
    for (auto& bullet : rules.ShipBullets) {
        if (!bullet->IsActive()) {
            bullet->Fire(game::RandomSigned(1000) * 0.001, 0.5, 45.0);
            rules.BulletsInFlight += 1;
        }
    }
    if (!rules.SaucerSprite) {
        rules.SpawnSaucer(true);
    }
    if (!rules.SaucerBullet.IsActive()) {
        rules.SaucerBullet.Fire(-0.5, -0.5, 10.0);
    }
}

void BM_AsteroidsFrame(benchmark::State& state) {
    const win::MillisecondClock previous = win::SetMillisecondClock(&BenchClock);
    OWL::TModule module("BenchGame", [](win::ResourceModule& r) { game::AddGameResources(r); });
    game::AsteroidsGame scene(module.GetHandle(), 2024u);
    if (!scene.Create(nullptr) || !scene.InitScene() || !scene.ResizeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no OpenGL context");
        win::SetMillisecondClock(previous);
        return;
    }
    game::AsteroidsRules& rules = scene.GetRules();
    rules.StartGame();
    const BYTE keys[256] = {};
    for (auto _ : state) {
        state.PauseTiming();
        FillTheSky(rules, scene);
        // The ship stays, whatever hit it.
        if (!rules.ShipSprite->IsActive()) {
            rules.ShipSprite->Reset();
            rules.ShipSprite->SetShield(true);
        }
        benchNow += 20;
        state.ResumeTiming();
        scene.Advance(keys);
        scene.RenderScene();
    }
    state.counters["rocks"] = static_cast<double>(rules.Asteroids.size());
    win::SetMillisecondClock(previous);
}
BENCHMARK(BM_AsteroidsFrame)->Args({800, 600})->Args({1600, 900})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
