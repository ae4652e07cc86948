// What "trace --png" adds at 4096 x 4096, beside its floor: the picture of
// the traced dashed circle drawn as palette indices and written as an 8-bit
// palette PNG, beside Qt writing the same pixels as such a PNG at the same
// zlib level; and, for scale, the painter's RGB picture written by Qt.
// Each the best of 5 runs (the "_min" lines), as the machine is shared.
#include "bench_pictures_palette.h"
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "picture/indexpicture.h"
#include "picture/picture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::bench;

namespace {

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The circle traced once, its model kept for every picture.
struct Traced {
    testing::SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};
    QTemporaryDir dir;

    Traced()
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(false);
        tracer.requireStart();
        (void)tracer.reloadFrom(figureImage(Figure::Circle, 4096));
        (void)tracer.run();
    }
    std::string out(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

Traced& traced()
{
    static Traced t;
    return t;
}

void BM_TracePngAt4096(benchmark::State& state)
{
    Traced& t = traced();
    const std::string path = t.out("trace.png");
    for (auto _ : state)
        if (const std::string problem = writeTracePng(t.tracer, path); !problem.empty())
            state.SkipWithError(problem.c_str());
}
BENCHMARK(BM_TracePngAt4096)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum);

// The floor: the same pixels, already a palette picture, written by Qt.
void BM_QtWritesThePalettePngAt4096(benchmark::State& state)
{
    Traced& t = traced();
    const QImage picture = renderRunIndexPicture(t.tracer.grid(), t.tracer.disc()).toImage();
    const QString path = QString::fromStdString(t.out("floor.png"));
    for (auto _ : state)
        if (!picture.save(path, "PNG"))
            state.SkipWithError("not written");
    state.counters["side"] = picture.width();
}
BENCHMARK(BM_QtWritesThePalettePngAt4096)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum);

// The painter's RGB picture and Qt's RGB PNG, as the pictures were written
// before they were palettes.
void BM_PainterRgbPngAt4096(benchmark::State& state)
{
    Traced& t = traced();
    const QString path = QString::fromStdString(t.out("rgb.png"));
    for (auto _ : state)
        if (!renderRunPicture(t.tracer.grid(), t.tracer.disc()).save(path, "PNG"))
            state.SkipWithError("not written");
}
BENCHMARK(BM_PainterRgbPngAt4096)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum);

} // namespace
