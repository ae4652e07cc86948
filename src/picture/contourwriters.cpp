/*
 * Writes the contour of a run as CSV, JSON or SVG, to a file or to the standard output.
 * writeContour takes the kind from the path's suffix, and writeContourAs builds the whole text in
 * memory before writeBytes sends it out, so a drawing that fails writes nothing. The SVG is
 * painted in layers, each over the last: paper, cells, borders, rings, track. To keep it small,
 * RectMerger joins equal runs of neighbouring rows into rectangles, and shapes of one colour are
 * gathered into one path. The writers return an empty string on success and a message on failure.
 */
#include "picture/contourwriters.h"

#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "picture/picture.h"
#include "texts/messages.h"

#include <QBuffer>
#include <QtGlobal>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

namespace disctrace {

namespace {

// The entry at each index belongs with the filter at the same index below. The words must be in
// lower case, since contourKindOf lowers a suffix before comparing. A new kind also needs its
// branch in writeContourAs.
constexpr std::array<const char*, 3> kinds{"csv", "json", "svg"};
constexpr std::array<const char*, 3> filters{
    QT_TRANSLATE_NOOP("MainWindow", "CSV contours (*.csv)"),
    QT_TRANSLATE_NOOP("MainWindow", "JSON contours (*.json)"),
    QT_TRANSLATE_NOOP("MainWindow", "SVG pictures (*.svg)"),
};

const char* kindWord(const ContourCell& cell) { return cell.contact ? "contact" : "green"; }

// Rows of pixels or cells, each a list of runs, merged into rectangles: a
// run goes on down while the next row has the same run.
class RectMerger {
public:
    struct Run {
        int from; // first column
        int to;   // past the last
        int key;
    };
    struct Rect {
        QRect rect;
        int key;
    };

    // The runs of row y, ordered by column and apart; rows come in order.
    void addRow(int y, const std::vector<Run>& runs)
    {
        std::vector<Open> next;
        next.reserve(runs.size());
        std::size_t k = 0;
        for (const Run& run : runs) {
            // Both lists are in column order, so one pass pairs them. Open runs that start left of
            // this one can't meet a later run either, and are closed. With runs 2..5 in rows 0 and
            // 1 and 2..6 in row 2, the first two become a rectangle at column 2, row 0, 3 wide and
            // 2 high, and 2..6 starts a new one.
            while (k < open_.size() && open_[k].run.from < run.from)
                close(open_[k++], y);
            // An open run with the same start but another end or key is not taken off here; a
            // later run or the loop after this one closes it.
            if (k < open_.size() && open_[k].run.from == run.from && open_[k].run.to == run.to
                && open_[k].run.key == run.key && open_[k].lastRow == y - 1) {
                Open o = open_[k++];
                o.lastRow = y;
                next.push_back(o);
            } else {
                next.push_back({run, y, y});
            }
        }
        while (k < open_.size())
            close(open_[k++], y);
        open_.swap(next);
    }
    std::vector<Rect> finish()
    {
        // Runs that reach the last row are still open and would be lost without this. Both lists
        // are left ready for nothing more than a new start, so finish is called once, after the
        // last row.
        for (const Open& o : open_)
            close(o, 0);
        open_.clear();
        return std::move(done_);
    }

private:
    struct Open {
        Run run;
        int firstRow;
        int lastRow;
    };
    void close(const Open& o, int)
    {
        // Run ends are one past the last column while lastRow is included, hence the + 1 in the
        // height only.
        done_.push_back({QRect(o.run.from, o.firstRow, o.run.to - o.run.from, o.lastRow - o.firstRow + 1), o.run.key});
    }
    // Runs that reach the last row added, in column order. done_ takes those that no later row can
    // extend.
    std::vector<Open> open_;
    std::vector<Rect> done_;
};

// The pixels an inside outline of that width covers on a square of side
// pixels, drawn as the pictures draw it, as rectangles from the square's
// top left.
std::vector<QRect> outlineRects(int side, int width)
{
    constexpr int spill = 2; // an outline that reached past its square would show here
    QImage image(side + 2 * spill, side + 2 * spill, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawInsideOutline(painter, QRect(spill, spill, side, side), Qt::black, width);
    }
    RectMerger merger;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<RectMerger::Run> runs;
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            // The image holds only black on white, so the red component alone tells an outline
            // pixel from the paper.
            if (qRed(line[x]) != 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < image.width() && qRed(line[x]) == 0)
                ++x;
            runs.push_back({from, x, 0});
        }
        merger.addRow(y, runs);
    }
    std::vector<QRect> rects;
    // Back to the square's own corner: pixel (2, 2) of the image becomes (0, 0), and an outline
    // that spilled over gets negative coordinates or ones past side.
    for (const RectMerger::Rect& r : merger.finish())
        rects.push_back(r.rect.translated(-spill, -spill));
    return rects;
}

// An outline as bands: so many whole rows at the top and the bottom of the
// square and whole columns at its sides, when it is one.
struct Bands {
    int top = 0, bottom = 0, left = 0, right = 0;
};
std::optional<Bands> bandsOf(const std::vector<QRect>& rects, int side)
{
    QImage drawn(side, side, QImage::Format_Mono), frame(side, side, QImage::Format_Mono);
    // A new QImage has undefined pixels, so both images are cleared before any are set.
    drawn.fill(0);
    QRect inside(0, 0, side, side);
    for (const QRect& r : rects) {
        // An outline that leaves its square can't be described by bands inside it. Returning here
        // also keeps setPixel within the image.
        if (!inside.contains(r))
            return std::nullopt;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                drawn.setPixel(x, y, 1);
    }
    // Walks from (x0, y0) along a row with dx 1 or a column with dy 1, and is true when all side
    // pixels are set. Testing n first keeps the walk from reading past the edge.
    auto full = [&](int y0, int x0, int dy, int dx) {
        int n = 0;
        for (int y = y0, x = x0; n < side && drawn.pixelIndex(x, y) == 1; y += dy, x += dx)
            ++n;
        return n == side;
    };
    Bands b;
    // The bound matters for an outline thick enough to fill the square: each count then stops at
    // side.
    while (b.top < side && full(b.top, 0, 0, 1))
        ++b.top;
    while (b.bottom < side && full(side - 1 - b.bottom, 0, 0, 1))
        ++b.bottom;
    while (b.left < side && full(0, b.left, 1, 0))
        ++b.left;
    while (b.right < side && full(0, side - 1 - b.right, 1, 0))
        ++b.right;
    frame.fill(0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (y < b.top || y >= side - b.bottom || x < b.left || x >= side - b.right)
                frame.setPixel(x, y, 1);
    // Full rows and columns alone don't prove a frame. A dot in the middle belongs to no band, and
    // rounded corners leave no row full, so the frame is rebuilt from the counts and compared
    // pixel by pixel.
    if (frame != drawn)
        return std::nullopt;
    return b;
}

void fill(QPainter& painter, QPainterPath& path, const QColor& colour)
{
    if (path.isEmpty())
        return;
    painter.fillPath(path, colour);
    // The path is handed back empty, so the caller can go on collecting the next shape in it.
    path = QPainterPath();
    path.setFillRule(Qt::WindingFill); // rectangles that overlap stay filled
}

// The cells of the grid other than white, merged rectangles of each state,
// in units of cells from the margin.
void drawCells(QPainter& painter, const CellGrid& grid, int margin)
{
    RectMerger merger;
    std::vector<RectMerger::Run> runs;
    for (int row = 0; row < grid.height(); ++row) {
        runs.clear();
        const int first = row * grid.width();
        for (int col = 0; col < grid.width();) {
            const CellState state = grid.state(first + col);
            const int from = col;
            while (col < grid.width() && grid.state(first + col) == state)
                ++col;
            // White is left out because the paper is already painted, but its columns still
            // separate the runs around it.
            if (state != White)
                runs.push_back({from, col, int(state)});
        }
        merger.addRow(row, runs);
    }
    // One path for each state, so the SVG gets one shape a colour however many rectangles there
    // are. The rectangles don't overlap, so the order of the states doesn't matter.
    std::map<int, QPainterPath> paths;
    for (const RectMerger::Rect& r : merger.finish())
        paths[r.key].addRect(r.rect.translated(margin, margin));
    for (auto& [state, path] : paths)
        fill(painter, path, toQColor(CellState(state)));
}

// The cells' borders, in pixels: every cell has the same thin border, so
// when its outline is bands they are two a row and two a column across the
// whole image; else each cell's outline as drawn.
void drawCellBorders(QPainter& painter, const CellGrid& grid, int margin, int px)
{
    const std::vector<QRect> rects = outlineRects(px, CellGrid::borderWidth(0));
    const std::optional<Bands> bands = bandsOf(rects, px);
    QPainterPath path;
    // Row and column bands cross at the corners of each cell. Under the odd-even rule those
    // crossings would become holes.
    path.setFillRule(Qt::WindingFill);
    const int origin = margin * px;
    const int width = grid.width() * px, height = grid.height() * px;
    for (int row = 0; row < grid.height(); ++row) {
        const int y = origin + row * px;
        if (bands) {
            // A band spans the whole grid, so 20 rows and 30 columns need 2 * 20 + 2 * 30 = 100
            // rectangles, where four for each cell would be 2400.
            path.addRect(origin, y, width, bands->top);
            path.addRect(origin, y + px - bands->bottom, width, bands->bottom);
            continue;
        }
        for (int col = 0; col < grid.width(); ++col)
            for (const QRect& r : rects)
                path.addRect(r.translated(origin + col * px, y));
    }
    if (bands) {
        for (int col = 0; col < grid.width(); ++col) {
            const int x = origin + col * px;
            path.addRect(x, origin, bands->left, height);
            path.addRect(x + px - bands->right, origin, bands->right, height);
        }
    }
    fill(painter, path, Qt::black);
}

// The shown ring squares in the disc's order, in pixels; the squares of one
// colour that come one after another are one shape.
void drawRings(QPainter& painter, const Disc& disc, int margin, int px)
{
    // Outline rectangles by border width, so that each width is drawn and measured once however
    // many squares use it.
    std::map<int, std::vector<QRect>> rectsOf;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    QColor colour;
    for (const RingCell& r : disc.ringCells()) {
        if (r.look == RingLook::Hidden)
            continue;
        const RingOutline outline = ringOutline(r.look);
        const QColor c = toQColor(outline.colour);
        // A change of colour paints what was gathered so far. Collecting a colour across the whole
        // ring instead would change which square lies on top where they overlap. On the first
        // shown square the path is still empty, and fill does nothing.
        if (c != colour)
            fill(painter, path, colour);
        colour = c;
        const int w = ringBorderPixels(outline.borderWidth, px);
        if (!rectsOf.count(w))
            rectsOf[w] = outlineRects(px, w);
        // With a margin of 2 and px 10, the square at row 1, column 3 has its top left at x 50, y
        // 30.
        for (const QRect& rect : rectsOf[w])
            path.addRect(rect.translated((margin + r.at.col) * px, (margin + r.at.row) * px));
    }
    fill(painter, path, colour);
}

std::string writeBytes(const std::string& path, const std::string& bytes)
{
    // A path of "-" stands for the standard output; a file of that name needs a path such as
    // "./-".
    const WriteResult r = path == "-" ? ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", bytes)
                                      : ImageFolder::writeFile(path, bytes);
    return r ? std::string() : failureString(r.failure);
}

} // namespace

std::span<const char* const> contourKinds() { return kinds; }

std::optional<std::string> contourKindOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A dot followed by a slash belongs to a directory: "runs.csv/out" has no kind, while
    // "out.CSV" gives "csv".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string suffix = path.substr(dot + 1);
    for (char& ch : suffix)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* kind : kinds)
        if (suffix == kind)
            return suffix;
    return std::nullopt;
}

std::string contourCsv(const RunContour& contour)
{
    std::string out = "order,row,col,kind\n";
    // Contacts, greens and track points are each numbered from 1. Cells green, contact, green get
    // the orders 1, 1, 2, so an order is unique only together with its kind.
    int contacts = 0, greens = 0, points = 0;
    auto line = [&out](int order, Cell at, const char* kind) {
        out += std::to_string(order) + ',' + std::to_string(at.row) + ',' + std::to_string(at.col) + ',' + kind + '\n';
    };
    for (const ContourCell& cell : contour.cells)
        line(cell.contact ? ++contacts : ++greens, cell.at, kindWord(cell));
    for (const Cell at : contour.track)
        line(++points, at, "track");
    return out;
}

std::string contourJson(const RunContour& contour)
{
    QJsonArray cells, track;
    for (const ContourCell& cell : contour.cells)
        cells.append(QJsonArray{cell.at.row, cell.at.col, kindWord(cell)});
    for (const Cell at : contour.track)
        track.append(QJsonArray{at.row, at.col});
    // QJsonObject keeps its keys sorted, so the order written here is not the order in the text. A
    // run without an end gets null rather than losing the key.
    const QJsonObject object{
        {"width", contour.size.width},
        {"height", contour.size.height},
        {"radius", contour.radius},
        {"end", contour.end ? QJsonValue(runEndName(*contour.end)) : QJsonValue()},
        {"contour", cells},
        {"track", track},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + '\n';
}

QByteArray contourSvg(const CellGrid& grid, const Disc& disc, const RunContour& contour)
{
    const int margin = disc.marginCells();
    const int px = pictureCellPixels(grid.size(), margin);
    const QSize cells(grid.width() + 2 * margin, grid.height() + 2 * margin);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer is declared before the generator and the generator before the painter, so each
    // outlives what writes into it.
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // The size is in pixels and the view box in cells, so one drawing unit is one cell. A grid of
    // 20 x 20 with a margin of 3 has a view box of 26 x 26, and at px 10 a size of 260 x 260.
    generator.setSize(cells * px);
    generator.setViewBox(QRect(QPoint(0, 0), cells));
    generator.setTitle(QStringLiteral("disctrace contour"));
    QPainter painter;
    if (!painter.begin(&generator))
        return {};
    // A font of a size, so that the groups' font attributes read back clean;
    // nothing is written in it.
    painter.setFont(QFont(QStringLiteral("sans-serif"), 12));
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(QPoint(0, 0), cells), Qt::white); // the paper, once
    drawCells(painter, grid, margin);
    painter.save();
    painter.scale(1.0 / px, 1.0 / px);
    if (px >= minBorderedCellPixels)
        drawCellBorders(painter, grid, margin, px);
    drawRings(painter, disc, margin, px);
    painter.restore();
    if (!contour.track.empty()) {
        QPolygonF line;
        auto at = [margin](Cell c) { return QPointF(margin + c.col + 0.5, margin + c.row + 0.5); };
        // The line starts from the cell before the first track point, so even a track of one cell
        // has two points to join. With a margin of 3, row 2 and column 4 land at x 7.5, y 5.5, the
        // middle of the cell.
        line << at(contour.from);
        for (const Cell c : contour.track)
            line << at(c);
        QPen pen(toQColor(TrackColour), 0.25);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
    // QSvgGenerator writes its document out when painting ends, so bytes is complete only after
    // this call.
    if (!painter.end())
        return {};
    return bytes;
}

const char* contourFilter(const std::string& kind)
{
    // The filter comes back untranslated, since QT_TRANSLATE_NOOP only marks the text; the caller
    // looks it up in the "MainWindow" context.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (kind == kinds[k])
            return filters[k];
    return "";
}

std::string writeContourAs(const std::string& kind, const Tracer& tracer, const RunContour& contour,
                           const std::string& path)
{
    return writeContourAs(kind, tracer.grid(), tracer.disc(), contour, path);
}

std::string writeContourAs(const std::string& kind, const CellGrid& grid, const Disc& disc,
                           const RunContour& contour, const std::string& path)
{
    if (kind == "csv")
        return writeBytes(path, contourCsv(contour));
    if (kind == "json")
        return writeBytes(path, contourJson(contour));
    if (kind == "svg") {
        const QByteArray svg = contourSvg(grid, disc, contour);
        // An empty array is how contourSvg reports failure. Checking it before writeBytes keeps an
        // existing file at path from being replaced by nothing.
        if (svg.isEmpty())
            return pictureWriteFailure(path, Failure::of(FailureReason::SvgGeneratorFailed));
        return writeBytes(path, svg.toStdString());
    }
    return pictureWriteFailure(path, Failure::of(FailureReason::NotAContourKind));
}

std::string writeContour(const Tracer& tracer, const RunContour& contour, const std::string& path)
{
    // A path without a known suffix, "-" among them, ends in the NotAContourKind failure. Writing
    // to the standard output therefore takes writeContourAs, with the kind named.
    return writeContourAs(contourKindOf(path).value_or(std::string()), tracer, contour, path);
}

} // namespace disctrace
