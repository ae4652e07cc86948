#pragma once
// A model over a fresh temporary image folder, started up as the window
// starts it, with scripted dialogs and time, and a pause of 0.
#include "follower/tracer.h"
#include "fakes.h"
#include "grid/memoryimagefolder.h"
#include "worked_images.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace disctrace::testing {

struct TracerFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer;

    // The folder: the temporary one on disk, or the one given.
    explicit TracerFixture(std::unique_ptr<AbstractImageFolder> folder = nullptr)
        : tracer{folder ? std::move(folder) : std::make_unique<ImageFolder>(dir.path().toStdString()), dialogs, clock,
                 pump}
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tracer.startUp(); // no record, no image: saved, white, disc hidden
        tracer.setPauseCaption("0");
    }
    void TearDown() override { ImageFolder::setWriteFault({}); }

    // Draws the cells as the mouse would: unsaved, a start due, autosaved.
    void draw(const Cells& cells)
    {
        tracer.clearImage();
        for (auto [r, c] : cells)
            tracer.setCell(r * 20 + c, Blue);
        tracer.markUnsaved();
        tracer.requireStart();
        ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    }

    // The cell at index turns blue or back to white.
    void toggle(int index) { tracer.setCell(index, tracer.grid().state(index) == Blue ? White : Blue); }
    // Every pause changes the cell at index, out of the disc's reach: no
    // state of the run repeats without a change between, so that only a
    // bound can end a disc that circles.
    void changeCellInEveryPause(int index)
    {
        tracer.setPauseCaption("0.05"); // one pass of the pump a pause
        pump.onEvents = [this, index](int) { toggle(index); };
    }
};

// The same model over a folder in memory, for tests of runs, which need the
// files the model writes but test none of the disk's.
struct MemoryTracerFixture : TracerFixture {
    MemoryTracerFixture() : TracerFixture(std::make_unique<MemoryImageFolder>()) {}
};

} // namespace disctrace::testing
