// What the run's record holds, byte by byte. This program counts every
// allocation it makes, so the record's own count can be checked against
// what it really holds, and its cap at any size.
#include "follower/runrecord.h"
#include "grid/observer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> liveBytes{0};
// Every byte ever allocated: what a call moved to grown room shows here.
std::atomic<long long> allocatedBytes{0};

// Each block starts with its size, 16 bytes keeping the alignment of new.
constexpr std::size_t header = 16;

void* allocate(std::size_t n)
{
    void* block = std::malloc(n + header);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = n;
    liveBytes += static_cast<long long>(n);
    allocatedBytes += static_cast<long long>(n);
    return static_cast<char*>(block) + header;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - header;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t n)
{
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace disctrace {
namespace {

// A grid whose changes go to a record, and the bytes the record's calls
// have left allocated, which are the record's: nothing else allocates in them.
struct Recorded : ImageObserver {
    CellGrid grid;
    Disc disc;
    std::unique_ptr<RunRecord> record;
    long long held = 0;
    long long lastAllocated = 0; // by the last call alone

    explicit Recorded(GridSize size) : grid(size)
    {
        disc.setUpRings();
        disc.moveTo({-4, 0});
        grid.setObserver(this);
    }
    void cellChanged(int index) override { record->noteCell(grid, index); }

    void counted(const std::function<void()>& call)
    {
        const long long before = liveBytes, allocatedBefore = allocatedBytes;
        call();
        lastAllocated = allocatedBytes - allocatedBefore;
        held += liveBytes - before;
    }
    void begin(std::size_t cap)
    {
        counted([&] {
            record = std::make_unique<RunRecord>(cap);
            record->begin(grid, disc);
        });
    }
    // A step that paints count cells from first on, each twice, and moves
    // the disc.
    void step(int first, int count, CellState colour)
    {
        counted([&] {
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < count; ++i)
                    grid.setState((first + i) % grid.cellCount(), pass == 0 ? Green : colour);
            disc.stepForward();
            record->endStep(disc);
        });
    }
    void finish()
    {
        counted([&] { record->finish(); });
    }
};

std::string named(GridSize size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// After every call the count is exactly the bytes held, and so is never
// below them; the frames play back as they were recorded.
TEST(RecordMemory, TheByteCountIsEveryByteTheRecordHolds)
{
    struct Case {
        GridSize size;
        int cellsAStep;
    };
    const Case cases[] = {{{20, 20}, 30}, {{256, 256}, 3000}, {{2048, 2048}, 50000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(named(c.size));
        Recorded r(c.size);
        r.begin(RunRecord::defaultCapBytes);
        EXPECT_EQ(r.held, static_cast<long long>(r.record->byteCount()));
        std::vector<std::string> shown{gridText(r.grid)};
        for (int k = 0; k < 100; ++k) {
            r.step(k * c.cellsAStep / 2, c.cellsAStep, k % 3 ? Blue : White);
            ASSERT_EQ(r.held, static_cast<long long>(r.record->byteCount())) << "step " << k;
            if (c.size.cellCount() <= 65536 || k % 25 == 0)
                shown.push_back(gridText(r.grid));
            else
                shown.emplace_back();
        }
        EXPECT_FALSE(r.record->isFull());
        ASSERT_EQ(r.record->frameCount(), 101);
        for (int k = 0; k < r.record->frameCount(); ++k) {
            if (!shown[std::size_t(k)].empty()) {
                EXPECT_EQ(gridText(r.record->stateAt(k).grid), shown[std::size_t(k)]) << "frame " << k;
            }
        }
        const long long running = r.held;
        r.finish();
        EXPECT_EQ(r.held, static_cast<long long>(r.record->byteCount()));
        EXPECT_LE(r.held, running) << "a finished record gives back the room it had for more";
    }
}

// Never more than the cap, even for a moment between two calls, at the
// largest size too; what does not fit stops the record, and the frames
// before stay whole.
TEST(RecordMemory, TheCapHoldsAtAnySize)
{
    struct Case {
        GridSize size;
        std::size_t cap;
        int steps;
        int cellsAStep;
        bool full;
    };
    constexpr std::size_t mb = std::size_t(1) << 20;
    const Case cases[] = {
        {{4096, 4096}, RunRecord::defaultCapBytes, 10, 100000, false},
        {{2048, 2048}, 8 * mb, 20, 200000, true},
        {{2048, 2048}, 1 * mb, 1, 10, true}, // not even frame 0 fits
        {{20, 20}, 4096, 40, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(named(c.size) + ", cap " + std::to_string(c.cap));
        Recorded r(c.size);
        r.begin(c.cap);
        EXPECT_LE(r.held, static_cast<long long>(c.cap));
        std::string lastFrame = gridText(r.grid);
        for (int k = 0; k < c.steps; ++k) {
            const int frames = r.record->frameCount();
            r.step(k * 7919, c.cellsAStep, Blue);
            ASSERT_LE(r.held, static_cast<long long>(c.cap)) << "step " << k;
            ASSERT_EQ(r.held, static_cast<long long>(r.record->byteCount())) << "step " << k;
            if (r.record->frameCount() > frames)
                lastFrame = gridText(r.grid);
        }
        EXPECT_EQ(r.record->isFull(), c.full);
        if (!c.full) {
            EXPECT_EQ(r.record->frameCount(), c.steps + 1);
        }
        if (r.record->frameCount() > 0) {
            EXPECT_EQ(gridText(r.record->stateAt(r.record->frameCount() - 1).grid), lastFrame);
        }
    }
}

// Near the cap as at the start, a step allocates in proportion to the cells
// it changes: what the record holds is never copied to grown room, and once
// nothing more fits the record stops, close to its cap.
TEST(RecordMemory, AStepCostsWhatItChangesUpToTheCap)
{
    struct Case {
        GridSize size;
        std::size_t cap;
        int cellsAStep;
    };
    constexpr std::size_t mb = std::size_t(1) << 20;
    const Case cases[] = {{{2048, 2048}, 8 * mb, 1000}, {{256, 256}, 4 * mb, 100}, {{4096, 4096}, 24 * mb, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(named(c.size) + ", cap " + std::to_string(c.cap));
        Recorded r(c.size);
        r.begin(c.cap);
        long long most = 0; // the most one step allocated
        long long total = 0;
        long long peak = r.held;
        int k = 0;
        for (; r.record->isOpen() && k < 5000000; ++k) {
            r.step(k * 7919, c.cellsAStep, k % 2 ? Blue : White);
            most = std::max(most, r.lastAllocated);
            total += r.lastAllocated;
            peak = std::max(peak, r.held);
        }
        ASSERT_TRUE(r.record->isFull());
        // A step's own changes and frame, or one new block of 64 KB, or a
        // copy of the grid, taken once the changes since the last reach its
        // cells; never the room already filled.
        EXPECT_LE(most, std::max<long long>(c.size.cellCount(), 256 << 10)) << "after " << k << " steps";
        EXPECT_LE(total, 2 * static_cast<long long>(c.cap));
        EXPECT_GE(peak, static_cast<long long>(c.cap - c.cap / 16)) << "stopped short of the cap";
        // Past the cap a step costs nothing at all.
        r.step(0, c.cellsAStep, Green);
        EXPECT_EQ(r.lastAllocated, 0);
    }
}

// The next run's record starts from nothing: the room a large image's
// record had is not kept for a small one.
TEST(RecordMemory, ANewRecordGivesBackTheRoomOfTheLast)
{
    Recorded r({2048, 2048});
    r.begin(RunRecord::defaultCapBytes);
    for (int k = 0; k < 5; ++k)
        r.step(k * 1000, 100000, Blue);
    ASSERT_GT(r.held, 4 << 20);
    r.grid.resize({20, 20});
    r.counted([&] { r.record->begin(r.grid, r.disc); });
    EXPECT_EQ(r.held, static_cast<long long>(r.record->byteCount()));
    EXPECT_LT(r.held, 4096);
}

// A run over the same image reuses the last record's room, but that room
// never takes the place of what the cap leaves for the new record.
TEST(RecordMemory, RoomKeptFromTheLastRunMakesWayUnderTheCap)
{
    constexpr std::size_t cap = std::size_t(8) << 20;
    Recorded r({2048, 2048});
    r.begin(cap);
    for (int k = 0; k < 20 && r.record->isOpen(); ++k)
        r.step(k * 7919, 200000, Blue);
    ASSERT_TRUE(r.record->isFull());

    // No changes now, but many steps: the frames need the room the changes
    // had.
    r.counted([&] { r.record->begin(r.grid, r.disc); });
    for (int k = 0; k < 280000; ++k) {
        r.step(0, 0, Blue);
        ASSERT_LE(r.held, static_cast<long long>(cap)) << "step " << k;
    }
    EXPECT_FALSE(r.record->isFull());
    EXPECT_EQ(r.record->frameCount(), 280001);
    EXPECT_EQ(r.held, static_cast<long long>(r.record->byteCount()));
}

} // namespace
} // namespace disctrace
