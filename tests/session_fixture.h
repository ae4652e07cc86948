#pragma once
// A session in a fresh temporary image folder, with scripted dialogs and time.
#include "fake_codec.h"
#include "fakes.h"
#include "cell_mouse.h"
#include "session/session.h"
#include "session_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace disctrace::testing {

// A session started on a folder of the test's choosing, with scripted dialogs
// and time.
struct StartedSession {
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Session session;
    CellMouse mouse{session};

    explicit StartedSession(const std::string& folder) : session{folder, dialogs, clock, pump} { session.startUp(); }
    // A click with the left button on cell (row, col), as a stroke of its own.
    void click(int row, int col)
    {
        mouse.press(Qt::LeftButton, row, col);
        mouse.release();
    }
};

struct SessionFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Session session{dir.path().toStdString(), dialogs, clock, pump};
    CellMouse mouse{session};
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
    std::vector<int> cellsOf(CellState colour) const
    {
        std::vector<int> cells;
        for (int i = 0; i < tracer.grid().cellCount(); ++i)
            if (tracer.grid().state(i) == colour)
                cells.push_back(i);
        return cells;
    }
    // A text image's lines for these cells.
    static std::string lines(std::vector<int> cells)
    {
        std::sort(cells.begin(), cells.end());
        std::string s;
        for (int c : cells)
            s += " " + std::to_string(c) + " \r\n";
        return s;
    }
    // The cells of row r from column from to column to, at 20 x 20.
    static std::vector<int> row(int r, int from = 0, int to = 19)
    {
        std::vector<int> cells;
        for (int c = from; c <= to; ++c)
            cells.push_back(r * 20 + c);
        return cells;
    }
    // A click with the left button on cell (row, col), as a stroke of its own.
    void click(int row, int col)
    {
        mouse.press(Qt::LeftButton, row, col);
        mouse.release();
    }
};

} // namespace disctrace::testing
