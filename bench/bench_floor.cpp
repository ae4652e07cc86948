// The run and the whole "trace --summary" of large pictures, each beside its
// floor: the run's cost a step beside the plain kernel's on the 4096 x 4096
// spiral; the trace beside Qt only reading the PNG, in this process; and the
// peak memory of the program's trace beside that of a program that only
// reads the PNG with Qt.
#include "bench_pictures.h"
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "grid/picturecodec.h"
#include "picture/qtpicturecodec.h"
#include "plain_kernel.h"
#include "program/trace.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::bench;
using namespace disctrace::testing;

namespace {

// The file's bytes are read first and then decoded with Qt's codec, so a run starts from the same
// kind of image as one read from a picture file.
ImageRead readFigure(Figure figure, int side)
{
    const QtPictureCodec codec;
    return readPicture(ImageFolder::readFileBytes(figurePath(figure, side).toStdString()), &codec);
}

// A tracer with its picture loaded and nothing left to do but run(). The dialogs, clock and pump
// stand before the tracer because members are built in the order declared, and the tracer's
// initialiser uses all three.
struct Run {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};

    explicit Run(const ImageRead& image)
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(false);
        tracer.requireStart();
        (void)tracer.reloadFrom(image);
    }
};

const ImageRead& spiral4096()
{
    // Decoded on the first call and kept until the program ends. Both callers make that call
    // outside the timed part, one while the timing is paused and one before its loop, so the
    // decoding is not counted.
    static const ImageRead read = readFigure(Figure::Spiral, 4096);
    return read;
}

void perStep(benchmark::State& state, std::int64_t steps)
{
    state.counters["steps"] = double(steps);
    // The steps are those of one iteration; the library multiplies them by the iterations, divides
    // by the time and inverts the rate. An iteration of 1,000,000 steps in 20 ms shows as 20 ns a
    // step.
    state.counters["per step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsIterationInvariantRate
                                                                       | benchmark::Counter::kInvert);
}

// The run of the spiral, its reload out of the time.
void BM_RunOfTheSpiral(benchmark::State& state)
{
    std::int64_t steps = 0;
    double changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed by reset() while the timing is paused. A
        // plain local would be destroyed at the end of the loop body, after the timing has
        // resumed.
        auto run = std::make_unique<Run>(spiral4096());
        // Taken after the picture is loaded, so that the difference below holds only the changes
        // the run makes.
        const std::uint64_t before = run->tracer.grid().changeCount();
        state.ResumeTiming();
        steps = run->tracer.run().steps;
        state.PauseTiming();
        changes = double(run->tracer.grid().changeCount() - before);
        run.reset();
        state.ResumeTiming();
    }
    perStep(state, steps);
    state.counters["changes counted a step"] = changes / double(steps);
}
BENCHMARK(BM_RunOfTheSpiral)->Unit(benchmark::kMillisecond);

// The plain kernel from the same start; it must end where the run does.
void BM_KernelOfTheSpiral(benchmark::State& state)
{
    // This tracer is loaded but not run, so its grid and disc keep the starting state from which
    // each kernel below is built. Running it would move the start, as disc is a reference into it.
    Run start(spiral4096());
    const Disc& disc = start.tracer.disc();
    const std::int64_t maxSteps = Tracer::maxSteps(start.tracer.grid().size(), disc.radius());
    std::int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto kernel = std::make_unique<PlainKernel>(start.tracer.grid(), disc.radius(), disc.centre(),
                                                    disc.heading().forward);
        state.ResumeTiming();
        steps = kernel->run(maxSteps);
        state.PauseTiming();
        kernel.reset();
        state.ResumeTiming();
    }
    // The check is made once, after the timed loop, with a new run and a new kernel, since those
    // timed are gone by then.
    Run run(spiral4096());
    const RunResult result = run.tracer.run();
    PlainKernel kernel(start.tracer.grid(), disc.radius(), disc.centre(), disc.heading().forward);
    (void)kernel.run(maxSteps);
    const CellGrid& grid = run.tracer.grid();
    // The grid is indexed by cell and the kernel by row and column: in a width of 4096, cell 4097
    // is row 1, column 1.
    for (int i = 0; i < grid.cellCount(); ++i)
        if (kernel.state(i / grid.width(), i % grid.width()) != grid.state(i)) {
            state.SkipWithError("the kernel's grid differs from the run's");
            return;
        }
    if (result.steps != steps)
        state.SkipWithError("the kernel makes another number of steps than the run");
    perStep(state, steps);
}
BENCHMARK(BM_KernelOfTheSpiral)->Unit(benchmark::kMillisecond);

// A new white grid of 4096 x 4096 cells, and the page faults it takes:
// memory that starts as zero is mapped only where a run writes.
void BM_NewWhiteGrid(benchmark::State& state)
{
    const auto faults = [] {
        rusage usage{};
        // Minor faults are those met without reading from disk, counted for the whole process;
        // hence the difference of two readings.
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    long taken = 0;
    for (auto _ : state) {
        const long before = faults();
        const CellGrid grid({GridSize::maxSide, GridSize::maxSide});
        benchmark::DoNotOptimize(grid.states().data());
        // Read while the grid is still alive, so the count covers its making but not its release.
        taken = faults() - before;
    }
    state.counters["page faults"] = double(taken);
}
BENCHMARK(BM_NewWhiteGrid)->Unit(benchmark::kMicrosecond);

struct Picture {
    Figure figure;
    int side;
};
// The benchmarks take an index into this table as their argument. DenseRange includes both ends,
// so with four pictures it runs from 0 to 3, and a picture added here is measured by all three.
const Picture pictures[] = {
    {Figure::Circle, 2048}, {Figure::Circle, 4096}, {Figure::Spiral, 4096}, {Figure::Stripes, 4096}};
constexpr int lastPicture = int(std::size(pictures)) - 1;

void label(benchmark::State& state, const Picture& p)
{
    const char* name = p.figure == Figure::Circle ? "circle " : p.figure == Figure::Spiral ? "spiral " : "stripes ";
    state.SetLabel(name + std::to_string(p.side));
}

void BM_QtReadsThePng(benchmark::State& state)
{
    const Picture& p = pictures[state.range(0)];
    const QString path = figurePath(p.figure, p.side);
    for (auto _ : state) {
        const QImage image(path);
        benchmark::DoNotOptimize(image.constBits());
    }
    label(state, p);
}
BENCHMARK(BM_QtReadsThePng)->DenseRange(0, lastPicture)->Unit(benchmark::kMillisecond);

void BM_TraceSummary(benchmark::State& state)
{
    const Picture& p = pictures[state.range(0)];
    const std::vector<std::string> args{"--summary", figurePath(p.figure, p.side).toStdString()};
    std::string report;
    for (auto _ : state) {
        // New streams for each pass, so that the report kept is that of one trace and not of
        // several joined.
        std::ostringstream out, err;
        if (traceProgram(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        report = out.str();
    }
    label(state, p);
    state.SetLabel(report.substr(0, report.find('\n')));
}
BENCHMARK(BM_TraceSummary)->DenseRange(0, lastPicture)->Unit(benchmark::kMillisecond);

// The peak resident memory of a process, in MB; -1 if it did not run.
double peakMegabytes(const std::vector<std::string>& args)
{
    // The pointers borrow the strings in args, which outlive their use here; execv finds the end
    // of the list by the null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        (void)!freopen("/dev/null", "w", stdout);
        // execv returns only if it fails. The child then leaves by _exit, without running the exit
        // handlers or flushing the buffers copied from the parent, and its status of 127 makes the
        // parent return -1.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of the one child waited for, where getrusage with RUSAGE_CHILDREN
    // would give the largest peak among all children so far and mix the two programs.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    return double(usage.ru_maxrss) / 1024.0;
}

// Peak memory of "disctrace trace --summary" beside the floor program's.
void BM_PeakMemory(benchmark::State& state)
{
    const Picture& p = pictures[state.range(0)];
    const std::string path = figurePath(p.figure, p.side).toStdString();
    double trace = 0, floor = 0;
    for (auto _ : state) {
        trace = peakMegabytes({DISCTRACE_PROGRAM, "trace", "--summary", path});
        floor = peakMegabytes({DISCTRACE_READ_FLOOR, path});
    }
    if (trace < 0 || floor < 0)
        state.SkipWithError("a program failed");
    state.counters["trace MB"] = trace;
    state.counters["floor MB"] = floor;
    state.counters["ratio"] = trace / floor;
    label(state, p);
}
// One pass is enough, as the result is in the counters and not in the time, which covers both
// programs from start to end.
BENCHMARK(BM_PeakMemory)->DenseRange(0, lastPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
