// "disctrace trace" of many pictures, the program run as a user runs it:
// 1000 pictures of 64 x 64 in one call against 1000 calls of one picture,
// and 240 copies of one 1024 x 1024 outline traced by one job against one
// job a core. Each case is timed on the wall clock, best of 5.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Black on white: a rectangle's outline standing on the bottom row.
QImage outline(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int top = side / 2, left = side / 4, right = side - side / 4, bottom = side - 1;
    for (int col = left; col <= right; ++col) {
        image.setPixel(col, top, qRgb(0, 0, 0));
        image.setPixel(col, bottom, qRgb(0, 0, 0));
    }
    for (int row = top; row <= bottom; ++row) {
        image.setPixel(left, row, qRgb(0, 0, 0));
        image.setPixel(right, row, qRgb(0, 0, 0));
    }
    return image;
}

// count copies of one picture, saved as PNG files in a folder of their own.
struct Pictures {
    QTemporaryDir dir;
    std::vector<std::string> paths;

    Pictures(int side, int count)
    {
        const QImage image = outline(side);
        for (int k = 0; k < count; ++k) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(k, 4, 10, QLatin1Char('0')));
            image.save(path, "PNG");
            paths.push_back(path.toStdString());
        }
    }
};

const Pictures& small()
{
    static const Pictures pictures(64, 1000);
    return pictures;
}

const Pictures& large()
{
    static const Pictures pictures(1024, 240);
    return pictures;
}

// Runs "disctrace trace ARGS IMAGES...", its output to /dev/null; false
// unless it ends with status 0.
bool traceCall(const std::vector<std::string>& args, const std::vector<std::string>& images)
{
    std::vector<std::string> words{DISCTRACE_PROGRAM, "trace"};
    words.insert(words.end(), args.begin(), args.end());
    words.insert(words.end(), images.begin(), images.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ThousandSmallPicturesInOneCall(benchmark::State& state)
{
    const std::vector<std::string>& paths = small().paths;
    for (auto _ : state)
        if (!traceCall({"--summary"}, paths))
            state.SkipWithError("trace failed");
    state.SetItemsProcessed(state.iterations() * std::int64_t(paths.size()));
}

void BM_ThousandCallsOfOneSmallPicture(benchmark::State& state)
{
    const std::vector<std::string>& paths = small().paths;
    for (auto _ : state)
        for (const std::string& path : paths)
            if (!traceCall({"--summary"}, {path})) {
                state.SkipWithError("trace failed");
                return;
            }
    state.SetItemsProcessed(state.iterations() * std::int64_t(paths.size()));
}

// state.range(0) jobs; 0: one a core.
void BM_LargeOutlines(benchmark::State& state)
{
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : QThread::idealThreadCount();
    const std::vector<std::string>& paths = large().paths;
    for (auto _ : state)
        if (!traceCall({"--summary", "--jobs", std::to_string(jobs)}, paths))
            state.SkipWithError("trace failed");
    state.SetLabel(std::to_string(jobs) + " jobs");
    state.SetItemsProcessed(state.iterations() * std::int64_t(paths.size()));
}

double best(const std::vector<double>& times)
{
    double least = times.empty() ? 0 : times.front();
    for (double t : times)
        least = std::min(least, t);
    return least;
}

#define BEST_OF_FIVE                                                                                         \
    Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ComputeStatistics("best", best) \
        ->ReportAggregatesOnly(true)

BENCHMARK(BM_ThousandSmallPicturesInOneCall)->BEST_OF_FIVE;
BENCHMARK(BM_ThousandCallsOfOneSmallPicture)->BEST_OF_FIVE;
BENCHMARK(BM_LargeOutlines)->Arg(1)->Arg(0)->BEST_OF_FIVE;

} // namespace
