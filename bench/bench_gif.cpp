// The cost of "trace --gif" over examples/spiral.txt: the run with a frame
// drawn after each step, encoded as it comes, and the bytes it makes.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "window/gif.h"
#include "window/picture.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <string>

using namespace disctrace;
using disctrace::testing::SilentDialogs;

namespace {

void BM_GifOfTheSpiralsRun(benchmark::State& state)
{
    const ImageRead image = ImageFolder::readImage(DISCTRACE_EXAMPLES "/spiral.txt");
    if (!image.opened) {
        state.SkipWithError("no spiral.txt");
        return;
    }
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    std::size_t bytes = 0;
    int frames = 0;
    for (auto _ : state) {
        Tracer tracer(std::string(), dialogs, clock, pump);
        tracer.disc().setUpRings();
        tracer.setPauseCaption("0");
        GifEncoder encoder(100);
        tracer.reloadFrom(image);
        encoder.addFrame(renderPicture(tracer.grid(), tracer.disc()));
        tracer.setStepHook([&] { encoder.addFrame(renderPicture(tracer.grid(), tracer.disc())); });
        tracer.run();
        frames = encoder.frameCount();
        QString problem;
        bytes = std::size_t(encoder.finish(&problem).size());
        if (!problem.isEmpty())
            state.SkipWithError(problem.toStdString().c_str());
    }
    state.counters["frames"] = frames;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GifOfTheSpiralsRun)->Unit(benchmark::kMillisecond);

} // namespace
