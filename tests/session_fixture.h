#pragma once
// A session in a fresh temporary image folder, with scripted dialogs and time.
#include "fake_codec.h"
#include "fakes.h"
#include "picture/pointer.h"
#include "session/session.h"
#include "session_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace disctrace::testing {

// Twips of the left and top edges of column col and row row, and of the
// centre of cell (row, col), on the canvas of a 20 x 20 image.
inline const CanvasLayout textLayout = canvasLayout(CellGrid().size());
inline double edgeX(int col) { return textLayout.gridLeft + textLayout.cellSize * col; }
inline double edgeY(int row) { return textLayout.gridTop + textLayout.cellSize * row; }
inline double cx(int col) { return edgeX(col) + textLayout.cellSize / 2; }
inline double cy(int row) { return edgeY(row) + textLayout.cellSize / 2; }

// A session started on a folder of the test's choosing, with scripted dialogs
// and time.
struct StartedSession {
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Session session;
    PointerInput mouse{session};

    explicit StartedSession(const std::string& folder) : session{folder, dialogs, clock, pump} { session.startUp(); }
    // A click with the left button on cell (row, col), as a stroke of its own.
    void click(int row, int col)
    {
        mouse.mousePress(Qt::LeftButton, cx(col), cy(row));
        mouse.mouseRelease();
    }
};

struct SessionFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Session session{dir.path().toStdString(), dialogs, clock, pump};
    PointerInput mouse{session};
    Tracer& tracer = SessionModel::of(session);
    FakePictureCodec codec;

    void SetUp() override
    {
        tracer.setCodec(&codec);
        session.startUp();
    }
    void TearDown() override { ImageFolder::setWriteFault(nullptr); }

    std::string path(const std::string& name) const { return tracer.document().folder().pathOf(name); }
    // The file's bytes, or "<missing>".
    std::string file(const std::string& name) const
    {
        QFile f(QString::fromStdString(path(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
    void writeFile(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(tracer.document().folder().write(name, bytes));
    }
    CellState at(int r, int c) const { return tracer.grid().state(r * 20 + c); }
    // A click with the left button on cell (row, col), as a stroke of its own.
    void click(int row, int col)
    {
        mouse.mousePress(Qt::LeftButton, cx(col), cy(row));
        mouse.mouseRelease();
    }
};

} // namespace disctrace::testing
