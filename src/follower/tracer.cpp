#include "follower/tracer.h"

#include "grid/observer.h"

#include <QLocale>

namespace disctrace {

std::string unreadableMessage(const std::string& path, const std::string& reason)
{
    return "Could not open the file \"" + path + "\": " + reason;
}

const char* runEndName(RunEnd end)
{
    switch (end) {
    case RunEnd::Start: return "start";
    case RunEnd::Limit: return "limit";
    case RunEnd::Steps: return "steps";
    case RunEnd::Turns: return "turns";
    case RunEnd::Nesting: return "nesting";
    case RunEnd::Closed: return "closed";
    }
    return "?";
}

const char* startOutcomeName(StartOutcome start)
{
    switch (start) {
    case StartOutcome::Placed: return "placed";
    case StartOutcome::Kept: return "kept";
    case StartOutcome::None: return "none";
    case StartOutcome::Skipped: return "skipped";
    case StartOutcome::NotOpened: return "unopened";
    }
    return "?";
}

Tracer::Tracer(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : Tracer(std::make_unique<ImageFolder>(std::move(folder)), dialogs, clock, pump)
{
}

Tracer::Tracer(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : doc(std::move(folder)), dialogs_(dialogs), clock_(clock), pump_(pump)
{
}

void Tracer::setObserver(ModelObserver* o)
{
    observer_ = o;
    grid.setObserver(o);
    disc.setObserver(o);
    doc.setObserver(o);
}

void Tracer::setPauseCaption(const std::string& caption)
{
    pauseCaption_ = caption;
    pauseSecs_ = float(QLocale().toDouble(QString::fromStdString(caption)));
    if (observer_)
        observer_->pauseChanged();
}

void Tracer::startUp()
{
    disc.contactRadius = 4;
    setPauseCaption("1");
    startRow = -1;
    disc.setUpRings();
    doc.setFileName(doc.getlastfilename());
    redrawit();
}

StartOutcome Tracer::redrawit()
{
    std::string file;
    if (doc.isUnsaved()) {
        file = autosaveFileName;
    } else {
        file = doc.fileName() + ".txt";
        doc.markSaved();
    }
    return reloadShowing(doc.folder().read(file), doc.folder().pathOf(file));
}

StartOutcome Tracer::reloadFrom(const std::string& path) { return reloadShowing(ImageFolder::readImage(path), path); }

StartOutcome Tracer::reloadShowing(const ImageRead& read, const std::string& path)
{
    const StartOutcome outcome = reloadFrom(read);
    // Shown over the white grid, which has no other way of saying why.
    if (!read.opened && !read.missing)
        dialogs_.message(unreadableMessage(path, read.error), Dialogs::Buttons::Ok);
    return outcome;
}

StartOutcome Tracer::reloadFrom(const ImageRead& read)
{
    grid.cleartowhite();
    if (!read.opened)
        return StartOutcome::NotOpened;
    for (int cell : read.cells)
        grid.setColour(cell, Blue);
    // A value outside 0..399 or a read error ends the reload there: no start
    // search, and the disc is neither moved nor hidden.
    if (read.stoppedOutOfRange || read.failed)
        return StartOutcome::Skipped;
    const StartOutcome placed = setcirctostart();
    if (read.lines == 0)
        disc.circoff();
    return placed;
}

StartOutcome Tracer::setcirctostart()
{
    if (startRow != -1)
        return StartOutcome::Kept;
    disc.circoff();

    // Counter-clockwise round the border from the bottom-left corner; each
    // corner belongs to the first scan that visits it.
    struct Scan {
        int row, col, dRow, dCol;
        Dir forward, left;
    };
    static constexpr Scan scans[] = {
        {19, 0, 0, 1, East, North},
        {19, 19, -1, 0, North, West},
        {0, 19, 0, -1, West, South},
        {0, 0, 1, 0, South, East},
    };
    for (const Scan& scan : scans) {
        for (int k = 0; k < 20; ++k) {
            const int row = scan.row + scan.dRow * k;
            const int col = scan.col + scan.dCol * k;
            // Only blue starts: a DarkGreen cell is an edge cell but no start.
            if (grid.colour(grid.pi(std::int16_t(row), std::int16_t(col))) != Blue)
                continue;
            disc.forwardDir = scan.forward;
            disc.leftDir = scan.left;
            grid.rc(grid.pi(std::int16_t(row), std::int16_t(col)));
            disc.startCenter = {std::int16_t(grid.rcRow - disc.leftDir.dRow * disc.contactRadius),
                                std::int16_t(grid.rcCol - disc.leftDir.dCol * disc.contactRadius)};
            startRow = grid.rcRow;
            disc.movecir(disc.startCenter.row, disc.startCenter.col);
            disc.SetBumpers();
            disc.circon();
            return StartOutcome::Placed;
        }
    }
    dialogs_.message(noStartMessage, Dialogs::Buttons::Ok);
    disc.circon();
    return StartOutcome::None;
}

NextResult Tracer::startNext()
{
    if (const std::optional<RunEnd> refused = refusal())
        return {StartOutcome::Kept, {*refused, 0, 0}};
    NextResult result;
    result.start = redrawit();
    result.run = BeginFollowingEdgePixel();
    return result;
}

template <class Reload>
NextResult Tracer::startNextWith(Reload reload)
{
    if (const std::optional<RunEnd> refused = refusal())
        return {StartOutcome::Kept, {*refused, 0, 0}};
    NextResult result;
    result.start = reload();
    result.run = BeginFollowingEdgePixel();
    return result;
}

NextResult Tracer::startNextFrom(const std::string& path)
{
    return startNextWith([&] { return reloadFrom(path); });
}

NextResult Tracer::startNextFrom(const ImageRead& read)
{
    return startNextWith([&] { return reloadFrom(read); });
}

std::optional<RunEnd> Tracer::refusal() const
{
    // Refused before the reload, which would wipe the painting of the runs
    // already under way.
    if (closing_)
        return RunEnd::Closed;
    if (depth_ >= maxNesting)
        return RunEnd::Nesting;
    return std::nullopt;
}

RunResult Tracer::BeginFollowingEdgePixel()
{
    if (const std::optional<RunEnd> refused = refusal())
        return {*refused, 0, 0};
    ++depth_;
    const RunResult result = run();
    --depth_;
    return result;
}

RunResult Tracer::run()
{
    RunResult result;
    const int limit = disc.contactRadius;
    wasInside = 0;
    for (;;) {
        if (result.steps == maxSteps) {
            result.end = RunEnd::Steps;
            return result;
        }
        ++result.steps;

        // 1. Front.
        if (sensor.HitFrontBumper()) {
            sensor.PaintAheadOfForwardBumperGreen();
            sensor.PaintGreenOutsideLeftSide();
            disc.MakeRightTheNewForward();
        } else {
            disc.MoveForward();
            if (disc.centerRow == disc.startCenter.row && disc.centerCol == disc.startCenter.col) {
                startRow = -1;
                result.end = RunEnd::Start;
                return result;
            }
            sensor.PaintUnderFrontBumperWhite();
            sensor.PaintGreenOutsideLeftBumper();
        }

        // 2. Left, turning right in place while the front is touched too.
        for (int turns = 0;; ++turns) {
            if (sensor.NoLeftBumperContact()) {
                disc.MoveLeft();
                sensor.PaintUnderLeftBumperWhite();
                sensor.PaintGreenOutsideLeftBumper();
                if (sensor.NoLeftBumperContact() && sensor.BackBumperContact())
                    disc.MakeLeftTheNewForward();
                break;
            }
            if (!sensor.HitFrontBumper()) {
                sensor.PaintAheadOfForwardBumperGreen();
                sensor.PaintGreenOutsideLeftSide();
                sensor.PaintUnderFrontBumperWhite();
                break;
            }
            if (turns == maxTurnsInPlace) {
                result.end = RunEnd::Turns;
                return result;
            }
            sensor.PaintAheadOfForwardBumperGreen();
            sensor.PaintGreenOutsideLeftSide();
            disc.MakeRightTheNewForward();
        }

        // 3. Limit: exactly on the lines -r and 19 + r.
        const bool onLimit = disc.centerRow == -limit || disc.centerRow == 19 + limit
                             || disc.centerCol == -limit || disc.centerCol == 19 + limit;
        if (!onLimit) {
            if (sensor.IsCircleInsideImage())
                wasInside = -1;
        } else if (wasInside == -1) {
            result.end = RunEnd::Limit;
            return result;
        }

        // 4. Pause.
        float secs = pauseSecs_;
        Pause(secs);
        ++result.pauses;
        if (closing_) {
            result.end = RunEnd::Closed;
            return result;
        }
    }
}

void Tracer::Pause(float& secs)
{
    if (secs == 0)
        return;
    // No pause reaches past 86399 seconds after midnight.
    const float t = float(clock_.secondsSinceMidnight());
    if (double(t) + double(secs) > 86399.0)
        secs = float(86399.0 - double(float(clock_.secondsSinceMidnight())));

    const std::int64_t fromtick = clock_.tickMs();
    skipPause = 0;
    const float limitMs = secs * 1000.0f;
    for (;;) {
        const std::int64_t elapsed = clock_.tickMs() - fromtick;
        if (double(elapsed) > double(limitMs) || closing_)
            return;
        // Wake no later than the first tick past the limit.
        const double remaining = double(limitMs) - double(elapsed);
        pump_.processEvents(std::int64_t(remaining) + 1);
        if (skipPause != 0)
            return;
    }
}

} // namespace disctrace
