#include "session/session.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace disctrace {

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to)
        return;
    for (std::size_t k = s.find(from); k != std::string::npos; k = s.find(from, k + to.size()))
        s.replace(k, from.size(), to);
}

// The user's own number forms, as a caption in their number settings shows
// them, turned into the plain ones: the exponent, the signs, the decimal
// separator (the "." stays one too) and the digits. Done on the bytes, so
// that an answer that is no text is still read as far as it goes.
std::string plainNumberForms(std::string answer)
{
    const QLocale locale;
    replaceAll(answer, locale.exponential().toStdString(), "e");
    replaceAll(answer, locale.negativeSign().toStdString(), "-");
    replaceAll(answer, locale.positiveSign().toStdString(), "+");
    replaceAll(answer, locale.decimalPoint().toStdString(), ".");
    const QString zero = locale.zeroDigit();
    if (zero != u'0') {
        const char32_t first = zero.toUcs4().value(0);
        for (char32_t d = 0; d < 10; ++d) {
            const char32_t digit = first + d;
            replaceAll(answer, QString::fromUcs4(&digit, 1).toStdString(), std::string(1, char('0' + d)));
        }
    }
    return answer;
}

} // namespace

double pauseAnswerValue(const std::string& answer)
{
    std::string s;
    for (char ch : plainNumberForms(answer))
        if (ch != ' ' && ch != '\t' && ch != '\n')
            s += ch;

    std::size_t k = 0;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        negative = s[k++] == '-';
    // A number starts with a digit, or a point and a digit; this also keeps
    // words such as "inf" and "nan" from counting as numbers.
    auto digitAt = [&s](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    if (!digitAt(k) && !(k < s.size() && s[k] == '.' && digitAt(k + 1)))
        return 0;

    // from_chars reads as far as the number goes: digits, one point, and an
    // exponent only when digits follow its letter.
    const char* first = s.data() + k;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity; too small is zero.
        const std::string_view number(first, std::size_t(end - first));
        const bool tooSmall = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
        value = tooSmall ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string pauseCaptionText(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15).toStdString();
}

std::optional<GridSize> sizeAnswerValue(const std::string& answer)
{
    std::size_t k = 0;
    auto atBlank = [&] {
        return k < answer.size() && (answer[k] == ' ' || answer[k] == '\t' || answer[k] == '\r' || answer[k] == '\n');
    };
    auto skipBlanks = [&] {
        const std::size_t from = k;
        while (atBlank())
            ++k;
        return k > from;
    };
    // A side: digits, read only as far as no side could be that long.
    auto side = [&]() -> std::optional<int> {
        constexpr int bound = 999999999;
        const std::size_t from = k;
        long long value = 0;
        for (; k < answer.size() && answer[k] >= '0' && answer[k] <= '9'; ++k) {
            value = value * 10 + (answer[k] - '0');
            if (value > bound)
                return std::nullopt;
        }
        if (k == from || value == 0)
            return std::nullopt;
        return int(value);
    };
    auto separator = [&] {
        for (std::string_view x : {"x", "X", "\xC3\x97"}) // the last is U+00D7, the multiplication sign
            if (std::string_view(answer).substr(k).starts_with(x)) {
                k += x.size();
                return true;
            }
        return false;
    };

    skipBlanks();
    const std::optional<int> width = side();
    if (!width)
        return std::nullopt;
    const bool blanks = skipBlanks();
    if (!separator() && !blanks)
        return std::nullopt;
    skipBlanks();
    const std::optional<int> height = side();
    skipBlanks();
    if (!height || k != answer.size())
        return std::nullopt;
    return GridSize{*width, *height};
}


Session::Session(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : Session(std::make_unique<ImageFolder>(std::move(folder)), dialogs, clock, pump)
{
}

Session::Session(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump)
    : strokeEndingDialogs_(*this, dialogs), clock_(clock), tracer_(std::move(folder), strokeEndingDialogs_, clock, pump)
{
}

void Session::setObservers(SessionObserver* session, ImageObserver* image, DiscObserver* disc)
{
    observer_ = session;
    tracer_.setObservers(image, disc);
}

void Session::startUp(const std::optional<std::string>& restoring)
{
    waitForAutosave();
    tracer_.startUp(restoring);
    if (observer_)
        observer_->pauseChanged();
}

void Session::mousePress(Qt::MouseButton button, const std::vector<int>& crossed, const Hit& at)
{
    // A second button pressed during a drag carries on the same stroke.
    if (!pen_)
        reportedThisStroke_ = false;
    if (button == Qt::LeftButton)
        pen_ = Blue;
    else if (button == Qt::RightButton)
        pen_ = White;
    mouseMove(crossed, at);
}

void Session::mouseRelease() { penUp(); }

void Session::penUp()
{
    pen_.reset();
    endStroke();
    completeAutosave();
}

void Session::endStroke()
{
    if (!strokeChanged_)
        return;
    strokeChanged_ = false;
    history_.record(strokeBefore_, edgeCellsNow());
}

void Session::mouseMove(const std::vector<int>& crossed, const Hit& at)
{
    // Moves are merged while the window is busy: the cells crossed between
    // the last position and this one are painted as if each had been
    // reported.
    if (pen_)
        for (int cell : crossed)
            paint(cell);
    pointerCell_ = at.cell;
    pointerText_ = "( " + std::to_string(at.row) + ", " + std::to_string(at.col) + " )";
    if (observer_)
        observer_->pointerChanged();
    paint(pointerCell_);
    writeAutosaveIfDue();
}

void Session::paint(int cell)
{
    if (cell == -1 || !pen_)
        return;
    if (tracer_.grid().state(cell) == pen_)
        return;
    if (!strokeChanged_) {
        strokeChanged_ = true;
        strokeBefore_ = edgeCellsNow();
    }
    tracer_.setCell(cell, *pen_);
    imageChanged(AutosaveWhen::PointerRests, StartAfterChange::Due, std::nullopt);
}

void Session::imageChanged(AutosaveWhen when, StartAfterChange start, const std::optional<std::string>& name)
{
    if (start == StartAfterChange::Due)
        tracer_.requireStart();
    if (when == AutosaveWhen::PointerRests && !pendingSinceMs_)
        pendingSinceMs_ = clock_.tickMs();
    if (name)
        tracer_.nameImage(*name);
    tracer_.markUnsaved();
    if (when == AutosaveWhen::Now) {
        // A failure is shown once per command, as once per stroke.
        reportedThisStroke_ = false;
        autosave();
    }
    tracer_.clearRunStatus();
}

void Session::clearImage() { newImage(tracer_.grid().size()); }

void Session::newImage(GridSize size)
{
    if (!size.isValid())
        return;
    endStroke();
    waitForAutosaveBeforeResizing(size);
    const EdgeCells before = edgeCellsNow();
    tracer_.resizeImage(size);
    history_.record(before, EdgeCells(size), NameChange{tracer_.document().fileName(), ""});
    imageChanged(AutosaveWhen::Now, StartAfterChange::Due, "");
    // Hidden after the autosave: the box of an autosave that failed still
    // shows the disc where it stood.
    tracer_.hideDisc();
}

void Session::askNewImage()
{
    const std::string answer =
        strokeEndingDialogs_.input(Prompt::of(Prompt::Kind::NewImageSize), sizeText(tracer_.grid().size()));
    // As the pause question does with an answer out of its range, this one
    // leaves the image alone when the answer is no size.
    const std::optional<GridSize> size = sizeAnswerValue(answer);
    if (!size)
        return;
    if (size->width > maxWindowSide || size->height > maxWindowSide) {
        strokeEndingDialogs_.message(
            Message::of(Message::Kind::TooLargeForWindow).withSize(*size).withNumber(maxWindowSide),
            Dialogs::Buttons::Ok);
        return;
    }
    newImage(*size);
}

void Session::reduceBlueToGreen()
{
    endStroke();
    const EdgeCells before = edgeCellsNow();
    tracer_.reduceBlueToGreen();
    history_.record(before, edgeCellsNow(), NameChange{tracer_.document().fileName(), ""});
    imageChanged(AutosaveWhen::Now, StartAfterChange::Kept, "");
}

void Session::undo()
{
    endStroke();
    if (const std::optional<HistoryState> state = history_.undo())
        putBack(*state);
}

void Session::redo()
{
    endStroke();
    if (const std::optional<HistoryState> state = history_.redo())
        putBack(*state);
}

void Session::putBack(const HistoryState& state)
{
    waitForAutosaveBeforeResizing(state.image.size());
    tracer_.drawImage(state.image);
    // A name given since the step (Save As) is the user's later word: kept.
    std::optional<std::string> name;
    if (state.name && tracer_.document().fileName() == state.name->from)
        name = state.name->to;
    imageChanged(AutosaveWhen::Now, StartAfterChange::Due, name);
}

void Session::catchUpAutosave()
{
    // The writes under way first, as if each had been written at its change;
    // then the pending changes are written, or, where the file is behind, the
    // write is tried again and says so again.
    finishWrites();
    if (readsBackFromMemory()) {
        reportedThisStroke_ = false;
        autosave();
    } else {
        completeAutosave();
    }
    finishWrites();
}

namespace {

// The image as its file would hold it: every edge cell read back blue.
ImageRead asReadBack(const CellGrid& grid)
{
    ImageRead read;
    read.opened = true;
    read.size = grid.size();
    read.cells = edgeCellsOf(grid);
    read.lines = int(read.cells.count());
    return read;
}

} // namespace

void Session::reload()
{
    catchUpAutosave();
    // Redraw shows what the reload found; its outcome has been told already.
    if (readsBackFromMemory())
        (void)tracer_.reloadFrom(asReadBack(tracer_.grid()));
    else
        (void)tracer_.reload();
    // The trace is wiped: the line no longer tells of what shows.
    tracer_.clearRunStatus();
}

NextResult Session::startNext()
{
    catchUpAutosave(); // the run reloads the image from it
    if (readsBackFromMemory())
        return tracer_.startNextFrom(asReadBack(tracer_.grid()));
    return tracer_.startNext();
}

void Session::askPause()
{
    const std::string answer = strokeEndingDialogs_.input(Prompt::of(Prompt::Kind::Pause), tracer_.pauseCaption());
    const double value = pauseAnswerValue(answer);
    // A number beyond single precision can't be a pause: the old one stays.
    if (!(std::abs(value) <= double(std::numeric_limits<float>::max())))
        return;
    tracer_.setPauseCaption(pauseCaptionText(value));
    if (observer_)
        observer_->pauseChanged();
}

std::optional<long long> radiusAnswerValue(const std::string& answer)
{
    const std::size_t first = answer.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = answer.find_last_not_of(" \t");
    long long value = 0;
    const char* begin = answer.data() + first;
    const char* end = answer.data() + last + 1;
    if (*begin < '0' || *begin > '9')
        return std::nullopt; // no sign, no point: a whole number of cells
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool Session::setRadius(int radius)
{
    if (!tracer_.setRadius(radius))
        return false;
    if (observer_)
        observer_->radiusChanged();
    return true;
}

void Session::askRadius()
{
    // Asked before the question: the answer could not be used.
    if (tracer_.runDepth() > 0) {
        strokeEndingDialogs_.message(Message::of(Message::Kind::RadiusDuringRun), Dialogs::Buttons::Ok);
        return;
    }
    const std::string answer =
        strokeEndingDialogs_.input(Prompt::of(Prompt::Kind::Radius), std::to_string(tracer_.disc().radius()));
    if (answer.find_first_not_of(" \t") == std::string::npos)
        return; // cancelled, or nothing answered
    const std::optional<long long> value = radiusAnswerValue(answer);
    if (!value || *value < DiscShape::minRadius || *value > DiscShape::maxRadius) {
        strokeEndingDialogs_.message(Message::of(Message::Kind::RadiusAnswer), Dialogs::Buttons::Ok);
        return;
    }
    (void)setRadius(int(*value));
}

void Session::autosave()
{
    pendingSinceMs_.reset();
    if (writer_->busy()) {
        followUpDue_ = true;
        return;
    }
    startAutosave();
}

void Session::startAutosave()
{
    followUpDue_ = false;
    const std::string file = autosaveFileFor(tracer_.grid().size());
    writer_->start(autosaveWrite(), [this, file](const WriteResult& r) { autosaveDone(file, r); });
}

void Session::autosaveDone(const std::string& file, const WriteResult& r)
{
    autosaveBehind_ = !r;
    if (r && observer_)
        observer_->autosaveWritten();
    if (!r && !reportedThisStroke_ && !ending_) {
        reportedThisStroke_ = true;
        report(r);
    }
    if (!r && observer_)
        observer_->autosaveFailed();
    // The autosave of another size is of no more use once this one is
    // written and, through the observer, named as the one to restore. Left
    // behind where it can't be removed, it does no harm: an image of its
    // size writes it again before reading it.
    if (r && file != autosaveInUse_) {
        autosaveInUse_ = file;
        const std::string& other = file == autosaveFileName ? autosavePictureName : autosaveFileName;
        // One left behind is only untidy: the window state names the one in use.
        if (other != keptAutosave_)
            (void)tracer_.document().folder().remove(other);
    }
    // The changes made while this one was written: the newest image, once.
    if (followUpDue_ && !writer_->busy())
        startAutosave();
}

void Session::waitForAutosave()
{
    if (pendingSinceMs_)
        autosave();
    finishWrites();
}

void Session::finishWrites()
{
    // Each finish tells an outcome, which may start the write that waited.
    while (writer_->busy())
        writer_->finish();
}

void Session::waitForAutosaveBeforeResizing(GridSize size)
{
    if (size != tracer_.grid().size())
        waitForAutosave();
}

void Session::setAutosaveWriter(std::unique_ptr<AutosaveWriter> writer)
{
    waitForAutosave();
    writer_ = std::move(writer);
}

void Session::report(const WriteResult& r)
{
    if (!r)
        strokeEndingDialogs_.message(Message::ofFailure(r.failure), Dialogs::Buttons::Ok);
}

void Session::setFileListVisible(bool visible)
{
    if (fileListVisible_ == visible)
        return;
    fileListVisible_ = visible;
    if (observer_)
        observer_->fileListChanged();
}

} // namespace disctrace
