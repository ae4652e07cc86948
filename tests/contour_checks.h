#pragma once
// Checks of the contour files against the run they came from.
#include "follower/tracer.h"

#include <QPointF>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace disctrace::testing {

// A contour CSV's cells and track, each line's order checked to count from
// 1 within its kind.
struct CsvContour {
    std::vector<std::pair<Cell, std::string>> cells; // with "contact" or "green"
    std::vector<Cell> track;
};
inline CsvContour readContourCsv(const std::string& csv)
{
    CsvContour read;
    std::istringstream lines(csv);
    std::string line;
    EXPECT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "order,row,col,kind");
    std::map<std::string, int> counted;
    while (std::getline(lines, line)) {
        int order = 0, row = 0, col = 0;
        char kind[16] = {};
        EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%15s", &order, &row, &col, kind), 4) << line;
        EXPECT_EQ(order, ++counted[kind]) << line;
        const Cell at{std::int16_t(row), std::int16_t(col)};
        if (std::string(kind) == "track")
            read.track.push_back(at);
        else
            read.cells.push_back({at, kind});
    }
    return read;
}

// The CSV of the tracer's last run, as its record shows the run: every
// green and DarkGreen cell the run left, each of its kind, in the order of
// the first frame in which each shows its final state; then the disc's
// centre at each frame after the first.
inline void expectCsvFollowsTheRecord(const std::string& csv, const Tracer& tracer)
{
    const CsvContour read = readContourCsv(csv);
    const RunRecord& record = tracer.record();
    const CellGrid& last = tracer.grid();
    int held = 0;
    for (int i = 0; i < last.cellCount(); ++i)
        held += last.state(i) == Green || last.state(i) == DarkGreen;
    ASSERT_EQ(int(read.cells.size()), held);
    // Each cell's first frame in its final state; a frame's grid built once.
    std::vector<int> firstFrame(std::size_t(last.cellCount()), -1);
    for (int frame = 0; frame < record.frameCount(); ++frame) {
        const CellGrid grid = record.stateAt(frame).grid;
        for (int i = 0; i < last.cellCount(); ++i)
            if (firstFrame[std::size_t(i)] < 0 && grid.state(i) == last.state(i))
                firstFrame[std::size_t(i)] = frame;
    }
    int previousFrame = 0;
    for (const auto& [at, kind] : read.cells) {
        const int index = last.index(at);
        EXPECT_EQ(kind, last.state(index) == DarkGreen ? "contact" : "green");
        const int frame = firstFrame[std::size_t(index)];
        EXPECT_GE(frame, 0) << "cell " << at.row << "," << at.col << " never shows its final state";
        EXPECT_GE(frame, previousFrame) << "cell " << at.row << "," << at.col;
        previousFrame = frame;
    }
    ASSERT_EQ(int(read.track.size()), record.frameCount() - 1);
    for (int k = 1; k < record.frameCount(); ++k)
        EXPECT_EQ(read.track[std::size_t(k - 1)], record.discAt(k).centre()) << "step " << k;
}

// The points of an SVG's polylines, in cells; polylines counts them.
inline std::vector<QPointF> polylinePoints(const QByteArray& svg, int& polylines)
{
    std::vector<QPointF> points;
    QXmlStreamReader xml(svg);
    polylines = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("polyline"))
            continue;
        ++polylines;
        for (const QString& pair : xml.attributes().value("points").toString().split(' ', Qt::SkipEmptyParts)) {
            const QStringList xy = pair.split(',');
            points.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return points;
}

// The centre of a cell as the SVG places it, the margin round the grid
// counted in.
inline QPointF svgPoint(Cell c, int margin) { return QPointF(margin + c.col + 0.5, margin + c.row + 0.5); }

} // namespace disctrace::testing
