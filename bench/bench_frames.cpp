// Wall time of one frame of each screen on this machine, beside the floor
// (one whole-screen blit). The instruction counts of bench/frame_budget.sh
// are the repeatable figure; these show what the counts cost in time here.
#include <benchmark/benchmark.h>

#include "frame_screens.h"

namespace {

void frame_of(benchmark::State &state, frames::Screen *screen)
{
    screen->set_up();
    for (auto _ : state) {
        screen->frame();
        if (screen->reset) {
            state.PauseTiming();
            screen->reset();
            state.ResumeTiming();
        }
    }
    screen->tear_down();
}

} // namespace

int main(int argc, char **argv)
{
    static std::vector<frames::Screen> screens = frames::all_screens();
    for (frames::Screen &screen : screens)
        benchmark::RegisterBenchmark(screen.name.c_str(),
                                     [&screen](benchmark::State &state) {
                                         frame_of(state, &screen);
                                     })
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
