#pragma once
// A real window over a temporary image folder, with scripted dialogs and a
// clock that moves one pause length per pass of the event pump.
#include "fakes.h"
#include "session_model.h"
#include "window/canvas.h"
#include "window/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace disctrace::testing {

class WindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    std::unique_ptr<MainWindow> window;

    // One pass of the pump outlasts a pause of a second: a pass per pause.
    // Every window begins with the settings of a first start.
    WindowTest()
    {
        pump.stepMs = 1001;
        QSettings(QStringLiteral("disctrace"), QStringLiteral("disctrace")).clear();
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QByteArray imageBytes(std::initializer_list<int> cells)
    {
        QByteArray bytes;
        for (int cell : cells)
            bytes += " " + QByteArray::number(cell) + " \r\n";
        return bytes;
    }
    // The image becomes the recorded last image, loaded at start-up.
    void recordImage(const QString& name, std::initializer_list<int> cells)
    {
        writeFile(name + ".txt", imageBytes(cells));
        writeFile("lastopened.dat", name.toUtf8() + "\r\n");
    }

    // Where a window suggests its first export: the user's pictures folder,
    // or home where there is none.
    static QString firstExportFolder()
    {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    }

    void open()
    {
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump);
        window->show();
    }
    // With the keyboard, as the desktop gives it: its shortcuts work.
    void openActive()
    {
        open();
        activate();
    }
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    Session& session() { return window->session(); }
    Tracer& tracer() { return SessionModel::of(window->session()); }
    CellState cell(int row, int col) { return tracer().grid().state(row * 20 + col); }

    template <class T>
    T* control(const char* name)
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    Canvas* canvas() { return control<Canvas>("canvas"); }
    QString caption(const char* name)
    {
        QWidget* w = control<QWidget>(name);
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text();
        return w ? w->windowTitle() : QString();
    }
    QColor background(const char* name)
    {
        QWidget* w = control<QWidget>(name);
        return w->palette().color(w->backgroundRole());
    }

    // The centre of a cell on the canvas, in pixels.
    // The centre of a cell on the canvas, in pixels, for an image of that
    // size (20 x 20 unless told).
    static QPoint cellCentre(int row, int col, GridSize size = {})
    {
        const CanvasLayout g = canvasLayout(size, Disc().marginCells());
        const int half = g.cellSize / 2;
        return {(g.gridLeft + g.cellSize * col + half) / twipsPerPixel, (g.gridTop + g.cellSize * row + half) / twipsPerPixel};
    }

    void press(Qt::MouseButton b, QPoint p) { QTest::mousePress(canvas(), b, {}, p); }
    void release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(canvas(), b, {}, p); }
    // A move with a button held goes through Qt Test; one without needs an
    // event of its own, as Qt Test moves only the cursor then.
    void move(QPoint p) { QTest::mouseMove(canvas(), p); }
    void hover(QPointF p)
    {
        QMouseEvent e(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &e);
    }
    void key(Qt::Key k, QWidget* to = nullptr) { QTest::keyClick(to ? to : window.get(), k); }
    void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    // Clicks the file's line in the file list shown.
    void pickListed(const QString& name)
    {
        auto* list = control<QListWidget>("fileList");
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }

    // The body ring is shown; the contact ring never is.
    bool discShown()
    {
        for (int i = 0; i < tracer().disc().shape().bodyRingSize(); ++i)
            if (!tracer().disc().bodyCell(i).shown())
                return false;
        return true;
    }
};

} // namespace disctrace::testing
