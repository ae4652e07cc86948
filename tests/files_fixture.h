#pragma once
// Image files on disk for the tests of saving and reloading: their bytes,
// the descriptors this process holds open, and a model over a temporary
// folder with the files it writes at hand.
#include "follower/tracer.h"
#include "tracer_fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace disctrace::testing {

inline std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// Open descriptors of this process, where the system lists them; -1 elsewhere.
inline int openFiles()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return fds.exists() ? int(fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()) : -1;
}

struct Files : TracerFixture {

    QString path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }
    std::string bytesOf(const std::string& name) const { return readBytes(path(name)); }
    void put(const std::string& name, const std::string& bytes) { writeBytes(path(name), bytes); }

    std::vector<int> blueCells() const
    {
        std::vector<int> cells;
        for (int i = 0; i < GridSize::textCellCount; ++i) {
            if (tracer.grid().state(i) == Blue)
                cells.push_back(i);
            else
                EXPECT_EQ(tracer.grid().state(i), White) << "cell " << i;
        }
        return cells;
    }
    bool bodyRingVisible() const
    {
        bool any = false;
        for (int i = 0; i < tracer.disc().shape().bodyRingSize(); ++i)
            any = any || tracer.disc().bodyCell(i).shown();
        return any;
    }
    // A placed start from a saved image whose bottom-left cell is blue.
    void placeDiscFrom(const std::string& name)
    {
        put(name + ".txt", " 380 \r\n 381 \r\n");
        tracer.nameImage(name);
        tracer.markSaved();
        tracer.requireStart();
        ASSERT_EQ(tracer.reload(), StartOutcome::Placed);
        ASSERT_TRUE(bodyRingVisible());
    }
};

} // namespace disctrace::testing
