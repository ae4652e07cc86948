/*
 * Joins the grid, disc, document, start and runs into one model. A Start/Next command first asks
 * whether a run may begin, then reloads the image, which places the disc if a start is due, and
 * then runs. The reloads by name or path narrow down to the one that takes an ImageRead, the only
 * one that paints the grid. Changes to the grid come back through the tracer as its observer, and
 * it passes them to the runs and then to the view.
 */
#include "follower/tracer.h"

#include "follower/innerstart.h"
#include "grid/picturecodec.h"

namespace disctrace {

const char* startOutcomeName(StartOutcome start)
{
    switch (start) {
    case StartOutcome::Placed: return "placed";
    case StartOutcome::Interior: return "interior";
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
    : document_(std::move(folder)), dialogs_(dialogs), runs_(grid_, disc_, start_, pause_, clock, pump)
{
    watchGrid();
}

// Worked out afresh from the present listeners, so it must be called again whenever one comes or
// goes; reloadFrom also uses it to attach the grid again.
void Tracer::watchGrid() { grid_.setObserver(imageObserver_ || runs_.hearsCells() ? this : nullptr); }

void Tracer::setObservers(ImageObserver* image, DiscObserver* disc)
{
    imageObserver_ = image;
    document_.setObserver(image);
    disc_.setObserver(disc);
    watchGrid();
}

void Tracer::cellChangedFrom(int index, CellState /*was*/)
{
    // The runs hear before the view, so what they note of the cell is in place when the view
    // reacts.
    runs_.noteCell(index);
    if (imageObserver_)
        imageObserver_->cellChanged(index);
}

void Tracer::sizeChanged()
{
    runs_.noteResize();
    if (imageObserver_)
        imageObserver_->sizeChanged();
}

void Tracer::placeDisc(Cell centre, const Heading& heading)
{
    disc_.moveTo(centre);
    disc_.setHeading(heading);
}

bool Tracer::setRadius(int radius)
{
    if (runs_.depth() > 0 || radius < DiscShape::minRadius || radius > DiscShape::maxRadius)
        return false;
    disc_.setRadius(radius);
    requireStart();
    runs_.clearStatus();
    return true;
}

WriteResult Tracer::openListed(const std::string& listedName)
{
    document_.open(listedName);
    // Without this the next reload would read the autosave file instead of the image just chosen.
    // A failed write of the record undoes none of these steps.
    document_.markSaved();
    requireStart();
    return document_.recordName();
}

void Tracer::startUp(const std::optional<std::string>& restoring)
{
    setPauseCaption("1");
    requireStart();
    disc_.setUpRings();
    // The name must be set before the reload, which asks the document for its file.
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
        // The size is that of the grid now, before the reload can change it.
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
    // Either side over the limit is enough, and a side equal to it passes. A file that didn't open
    // is left for the reload to deal with.
    if (!read.opened || (read.size.width <= maxOpenSide_ && read.size.height <= maxOpenSide_))
        return false;
    dialogs_.message(
        Message::of(Message::Kind::ImageTooLarge).withPath(path).withSize(read.size).withNumber(maxOpenSide_),
        Dialogs::Buttons::Ok);
    return true;
}

StartOutcome Tracer::reloadFrom(const ImageRead& read, const std::string& path)
{
    // Comes before anything is touched, so a refused image leaves grid, disc and start as they
    // were.
    if (refuseTooLarge(read, path))
        return StartOutcome::TooLarge;
    const StartOutcome outcome = reloadFrom(read);
    // Shown over the white grid, which has no other way of saying why.
    if (!read.missing)
        tellNotOpened(read, path);
    return outcome;
}

void Tracer::tellNotOpened(const ImageRead& read, const std::string& path)
{
    if (read.notAnImage)
        dialogs_.message(Message::of(Message::Kind::NotAnImage).withPath(path), Dialogs::Buttons::Ok);
    else if (!read.opened)
        dialogs_.message(Message::ofFailure(read.failure.doing(FailedAction::Open, path)), Dialogs::Buttons::Ok);
}

StartOutcome Tracer::reloadFrom(const ImageRead& read)
{
    if (!read.opened) {
        // The start is left as it was: if one was due, the next reload that opens still searches
        // for it.
        grid_.clear();
        return StartOutcome::NotOpened;
    }
    // Outside a run only the view listens, and a picture may hold millions
    // of cells: it hears of the image whole. In a run the record and the
    // contour hear of each cell.
    const bool whole = runs_.depth() == 0;
    // Must be compared before the resize, after which the two sizes would agree.
    const bool resized = read.size != grid_.size();
    if (whole)
        grid_.setObserver(nullptr);
    grid_.resize(read.size);
    grid_.paintBlue(read.cells);
    if (whole) {
        // The grid was resized with nobody listening, so the size change is passed on by hand, and
        // only when there was one.
        watchGrid();
        if (resized)
            sizeChanged();
        if (imageObserver_)
            imageObserver_->imageChanged();
    }
    // A value outside the image or a read error ends the reload there: no start
    // search, and the disc is neither moved nor hidden.
    if (read.stoppedOutOfRange || read.failed)
        return StartOutcome::Skipped;
    const StartOutcome placed = placeAtStart();
    // Follows the placing, which may have shown the disc; a read without lines ends with it hidden
    // whatever the outcome.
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
    // In a grid 4 wide and 3 high the scans run from (2,0) to (2,3), up to (0,3), back to (0,0)
    // and down to (2,0). Blue at (2,3) is met by the bottom scan, so the disc heads east there,
    // not north.
    const Scan scans[] = {
        {{lastRow, 0}, East, East, grid_.width()},
        {{lastRow, lastCol}, North, North, grid_.height()},
        {{0, lastCol}, West, West, grid_.width()},
        {{0, 0}, South, South, grid_.height()},
    };
    for (const Scan& scan : scans) {
        Cell cell = scan.from;
        // After the last cell of a scan, cell steps outside the grid, but the length test ends the
        // loop before it is looked up.
        for (int k = 0; k < scan.length; ++k, cell = cell + scan.along) {
            // Only blue starts: a DarkGreen cell is an edge cell but no start.
            if (grid_.state(grid_.index(cell)) != Blue)
                continue;
            placeBeside(cell, scan.forward);
            return StartOutcome::Placed;
        }
    }
    if (startsAnywhere_) {
        if (const std::optional<Cell> inner = innerStartCell(grid_)) {
            placeBeside(*inner, East); // as the bottom scan would
            return StartOutcome::Interior;
        }
    }
    // No start is set on this path, so it stays due and the next reload searches again. The disc
    // reappears where it last stood.
    dialogs_.message(Message::of(Message::Kind::NoStart), Dialogs::Buttons::Ok);
    setStartHint(startsAnywhere_ ? StartHint::None : StartHint::StartAnywhere);
    disc_.show();
    return StartOutcome::None;
}

void Tracer::placeBeside(Cell cell, Offset forward)
{
    const Heading heading = Heading::facing(forward);
    const int radius = disc_.contactRadius();
    // Stepping against the left offset puts the centre on the disc's right. Heading east, with
    // north on the left (dRow -1), a cell at (9,4) and a radius of 3 give 9 + 3 = 12, so the
    // centre is (12,4), below the cell. The casts are needed because the sums are int and braces
    // don't allow narrowing.
    setStart(cell.row, {std::int16_t(cell.row - heading.left.dRow * radius),
                        std::int16_t(cell.col - heading.left.dCol * radius)});
    disc_.moveTo(start_.centre());
    disc_.setHeading(heading);
    disc_.show();
    setStartHint(StartHint::None);
}

void Tracer::setStartsAnywhere(bool on)
{
    startsAnywhere_ = on;
    if (on)
        setStartHint(StartHint::None);
}

void Tracer::setStartHint(StartHint hint)
{
    // An unchanged hint stops here, so the run observer isn't called for nothing.
    if (hint == startHint_)
        return;
    startHint_ = hint;
    if (runObserver_)
        runObserver_->runStatusChanged();
}

NextResult Tracer::startNext()
{
    return startNextWith([this] { return reload(); });
}

// The refusal is settled before the reload, so a refused command leaves the image and disc alone
// and reports Kept. Past that point the run is made whatever the reload returned, even NotOpened
// or TooLarge; callers must read both halves of the result.
template <class Reload>
NextResult Tracer::startNextWith(Reload reload)
{
    if (const std::optional<RunEnd> refused = runs_.refusal())
        return {StartOutcome::Kept, runs_.refuse(*refused)};
    NextResult result;
    result.start = reload();
    result.run = runs_.run();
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

} // namespace disctrace
