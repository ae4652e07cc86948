#pragma once
// A model over a fresh temporary image folder, started up as the window
// starts it, with scripted dialogs and time, and a pause of 0.
#include "follower/tracer.h"
#include "fakes.h"
#include "worked_images.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace disctrace::testing {

struct TracerFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer{dir.path().toStdString(), dialogs, clock, pump};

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
        tracer.grid().clear();
        for (auto [r, c] : cells)
            tracer.grid().setColour(r * 20 + c, Blue);
        tracer.document().markUnsaved();
        tracer.requireStart();
        ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    }
};

} // namespace disctrace::testing
