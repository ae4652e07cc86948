#include "follower/tracer.h"

#include "grid/picturecodec.h"

#include <QLocale>

namespace disctrace {

const char* runEndName(RunEnd end)
{
    switch (end) {
    case RunEnd::Start: return "start";
    case RunEnd::Limit: return "limit";
    case RunEnd::Steps: return "steps";
    case RunEnd::Turns: return "turns";
    case RunEnd::Nesting: return "nesting";
    case RunEnd::Closed: return "closed";
    case RunEnd::Stopped: return "stopped";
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
    case StartOutcome::TooLarge: return "too large";
    }
    return "?";
}

Tracer::Tracer(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : Tracer(std::make_unique<ImageFolder>(std::move(folder)), dialogs, clock, pump)
{
}

Tracer::Tracer(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : document_(std::move(folder)), dialogs_(dialogs), clock_(clock), pump_(pump)
{
    grid_.setObserver(this);
}

void Tracer::setObservers(ImageObserver* image, DiscObserver* disc)
{
    imageObserver_ = image;
    document_.setObserver(image);
    disc_.setObserver(disc);
}

void Tracer::setRecording(bool on)
{
    recording_ = on;
    if (!on)
        record_.finish();
}

void Tracer::cellChanged(int index)
{
    if (recording_)
        record_.noteCell(grid_, index);
    if (imageObserver_)
        imageObserver_->cellChanged(index);
}

void Tracer::sizeChanged()
{
    // The frames so far are of the old size; the record ends with them.
    record_.finish();
    if (imageObserver_)
        imageObserver_->sizeChanged();
}

void Tracer::setRunStatus(const RunStatus& status)
{
    if (status_ == status)
        return;
    status_ = status;
    if (runObserver_)
        runObserver_->runStatusChanged();
}

void Tracer::clearRunStatus() { setRunStatus({}); }

void Tracer::stepEnded(const RunResult& result)
{
    if (recording_)
        record_.endStep(disc_);
    setRunStatus({RunStatus::Phase::Running, RunEnd::Start, result.steps, result.pauses});
}

void Tracer::setPauseCaption(const std::string& caption)
{
    pauseCaption_ = caption;
    pauseSecs_ = float(QLocale().toDouble(QString::fromStdString(caption)));
}

void Tracer::setStart(std::int16_t row, Cell centre)
{
    startRow_ = row;
    startCentre_ = centre;
}

void Tracer::startUp(const std::optional<std::string>& restoring)
{
    setPauseCaption("1");
    requireStart();
    disc_.setUpRings();
    document_.setFileName(document_.lastName());
    if (restoring)
        (void)reloadFile(*restoring); // its outcome was shown as the reload's message
    else if (reload() == StartOutcome::TooLarge)
        document_.setFileName(""); // the window stays on its white image, unnamed
}

StartOutcome Tracer::reload()
{
    std::string file;
    if (document_.isUnsaved()) {
        file = autosaveFileFor(grid_.size());
    } else {
        file = document_.imageFile();
        document_.markSaved();
    }
    return reloadFile(file);
}

StartOutcome Tracer::reloadFile(const std::string& fileName)
{
    return reloadFrom(document_.read(fileName, maxOpenSide_), document_.folder().pathOf(fileName));
}

StartOutcome Tracer::reloadFrom(const std::string& path) { return reloadFrom(ImageFolder::readImage(path), path); }

bool Tracer::refuseTooLarge(const ImageRead& read, const std::string& path)
{
    if (!read.opened || (read.size.width <= maxOpenSide_ && read.size.height <= maxOpenSide_))
        return false;
    dialogs_.message(
        Message::of(Message::Kind::ImageTooLarge).withPath(path).withSize(read.size).withNumber(maxOpenSide_),
        Dialogs::Buttons::Ok);
    return true;
}

StartOutcome Tracer::reloadFrom(const ImageRead& read, const std::string& path)
{
    if (refuseTooLarge(read, path))
        return StartOutcome::TooLarge;
    const StartOutcome outcome = reloadFrom(read);
    // Shown over the white grid, which has no other way of saying why.
    if (read.notAnImage)
        dialogs_.message(Message::of(Message::Kind::NotAnImage).withPath(path), Dialogs::Buttons::Ok);
    else if (!read.opened && !read.missing)
        dialogs_.message(Message::ofFailure(read.failure.doing(FailedAction::Open, path)), Dialogs::Buttons::Ok);
    return outcome;
}

StartOutcome Tracer::reloadFrom(const ImageRead& read)
{
    if (!read.opened) {
        grid_.clear();
        return StartOutcome::NotOpened;
    }
    grid_.resize(read.size);
    for (int cell : read.cells)
        grid_.setState(cell, Blue);
    // A value outside the image or a read error ends the reload there: no start
    // search, and the disc is neither moved nor hidden.
    if (read.stoppedOutOfRange || read.failed)
        return StartOutcome::Skipped;
    const StartOutcome placed = placeAtStart();
    if (read.lines == 0)
        disc_.hide();
    return placed;
}

StartOutcome Tracer::placeAtStart()
{
    if (!startDue())
        return StartOutcome::Kept;
    disc_.hide();

    // Counter-clockwise round the border from the bottom-left corner; each
    // corner belongs to the first scan that visits it.
    struct Scan {
        Cell from;
        Offset along;
        Offset forward;
        int length;
    };
    const std::int16_t lastRow = std::int16_t(grid_.height() - 1);
    const std::int16_t lastCol = std::int16_t(grid_.width() - 1);
    const Scan scans[] = {
        {{lastRow, 0}, East, East, grid_.width()},
        {{lastRow, lastCol}, North, North, grid_.height()},
        {{0, lastCol}, West, West, grid_.width()},
        {{0, 0}, South, South, grid_.height()},
    };
    for (const Scan& scan : scans) {
        Cell cell = scan.from;
        for (int k = 0; k < scan.length; ++k, cell = cell + scan.along) {
            // Only blue starts: a DarkGreen cell is an edge cell but no start.
            if (grid_.state(grid_.index(cell)) != Blue)
                continue;
            const Heading heading = Heading::facing(scan.forward);
            const int radius = disc_.contactRadius();
            setStart(cell.row, {std::int16_t(cell.row - heading.left.dRow * radius),
                                std::int16_t(cell.col - heading.left.dCol * radius)});
            disc_.moveTo(startCentre_);
            disc_.setHeading(heading);
            disc_.show();
            return StartOutcome::Placed;
        }
    }
    dialogs_.message(Message::of(Message::Kind::NoStart), Dialogs::Buttons::Ok);
    disc_.show();
    return StartOutcome::None;
}

NextResult Tracer::startNext()
{
    return startNextWith([this] { return reload(); });
}

template <class Reload>
NextResult Tracer::startNextWith(Reload reload)
{
    if (const std::optional<RunEnd> refused = refusal())
        return {StartOutcome::Kept, refuse(*refused)};
    NextResult result;
    result.start = reload();
    result.run = run();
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
    if (stopping_)
        return RunEnd::Stopped;
    if (depth_ >= maxNesting)
        return RunEnd::Nesting;
    return std::nullopt;
}

RunResult Tracer::refuse(RunEnd why)
{
    // Said on the status line, for nothing else shows why the key did
    // nothing; a closing window shows nothing more.
    if (why == RunEnd::Nesting)
        setRunStatus({RunStatus::Phase::Ended, RunEnd::Nesting, 0, 0});
    return {why, 0, 0};
}

RunResult Tracer::run()
{
    if (const std::optional<RunEnd> refused = refusal())
        return refuse(*refused);
    if (depth_ == 0) {
        lastLookMs_ = clock_.tickMs();
        if (recording_)
            record_.begin(grid_, disc_);
    }
    ++depth_;
    setRunStatus({RunStatus::Phase::Running, RunEnd::Start, 0, 0});
    const RunResult result = follow();
    --depth_;
    if (depth_ == 0) {
        stopping_ = false;
        record_.finish();
    }
    setRunStatus({RunStatus::Phase::Ended, result.end, result.steps, result.pauses});
    return result;
}

void Tracer::stopRuns()
{
    if (depth_ > 0)
        stopping_ = true;
}

void Tracer::lookForStop()
{
    const std::int64_t now = clock_.tickMs();
    if (now - lastLookMs_ < stopLookMs)
        return;
    pump_.processStopKey();
    lastLookMs_ = clock_.tickMs();
}

RunResult Tracer::follow()
{
    RunResult result;
    beenInside_ = false;
    for (;;) {
        if (result.steps >= maxSteps(grid_.size())) {
            result.end = RunEnd::Steps;
            return result;
        }
        ++result.steps;
        const std::optional<RunEnd> end = step();
        stepEnded(result);
        if (stepHook_)
            stepHook_();
        if (end) {
            result.end = *end;
            return result;
        }

        // 4. Pause.
        pause(pauseSecs_);
        ++result.pauses;
        if (closing_) {
            result.end = RunEnd::Closed;
            return result;
        }
        lookForStop();
        if (stopping_) {
            result.end = RunEnd::Stopped;
            return result;
        }
    }
}

std::optional<RunEnd> Tracer::step()
{
    // 1. Front.
    if (sensor_.frontTouches()) {
        sensor_.paintFrontGreen();
        sensor_.paintSideGreen();
        disc_.turnRight();
    } else {
        disc_.stepForward();
        if (disc_.centre() == startCentre_) {
            requireStart();
            return RunEnd::Start;
        }
        sensor_.whitenUnderFront();
        sensor_.paintLeftGreen();
    }

    // 2. Left, turning right in place while the front is touched too.
    for (int turns = 0;; ++turns) {
        if (sensor_.leftIsClear()) {
            disc_.stepLeft();
            sensor_.whitenUnderLeft();
            sensor_.paintLeftGreen();
            if (sensor_.leftIsClear() && !sensor_.backTouches())
                disc_.turnLeft();
            break;
        }
        if (!sensor_.frontTouches()) {
            sensor_.paintFrontGreen();
            sensor_.paintSideGreen();
            sensor_.whitenUnderFront();
            break;
        }
        if (turns == maxTurnsInPlace)
            return RunEnd::Turns;
        sensor_.paintFrontGreen();
        sensor_.paintSideGreen();
        disc_.turnRight();
    }

    // 3. Limit: exactly on the lines -r, H - 1 + r and W - 1 + r.
    const int limit = disc_.contactRadius();
    const Cell centre = disc_.centre();
    const bool onLimit = centre.row == -limit || centre.row == grid_.height() - 1 + limit || centre.col == -limit
                         || centre.col == grid_.width() - 1 + limit;
    if (!onLimit) {
        if (sensor_.bodyOverlapsImage())
            beenInside_ = true;
    } else if (beenInside_) {
        return RunEnd::Limit;
    }
    return std::nullopt;
}

float Tracer::pause(float secs)
{
    if (secs == 0)
        return secs;
    // No pause reaches past 86399 seconds after midnight.
    const float t = float(clock_.secondsSinceMidnight());
    if (double(t) + double(secs) > 86399.0)
        secs = float(86399.0 - double(float(clock_.secondsSinceMidnight())));

    const std::int64_t from = clock_.tickMs();
    endPauseRequested_ = false;
    const float limitMs = secs * 1000.0f;
    for (;;) {
        const std::int64_t elapsed = clock_.tickMs() - from;
        if (double(elapsed) > double(limitMs) || closing_ || stopping_)
            return secs;
        // Wake no later than the first tick past the limit.
        const double remaining = double(limitMs) - double(elapsed);
        pump_.processEvents(std::int64_t(remaining) + 1);
        lastLookMs_ = clock_.tickMs();
        if (endPauseRequested_)
            return secs;
    }
}

} // namespace disctrace
