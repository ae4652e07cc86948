#include "session/session.h"

#include "grid/picturecodec.h"

#include <QFile>
#include <QFileInfo>

namespace disctrace {

namespace {

// What Save As makes of a name typed: the image's name and the file it
// names, or why the name is asked for again.
struct TypedName {
    std::string name;
    std::string file;
    bool refused = false;
    // The box that says why, when the name is refused; none asks again
    // without one.
    std::optional<Message> refusal;

    static TypedName accepted(std::string name, std::string file)
    {
        return {std::move(name), std::move(file), false, {}};
    }
    static TypedName refusedWith(std::optional<Message> box) { return {{}, {}, true, std::move(box)}; }
};

TypedName typedName(const std::string& answer, GridSize size)
{
    constexpr std::size_t suffixLength = 4; // ".txt", ".png" and every picture suffix
    if (!isValidName(answer))
        return TypedName::refusedWith(Message::of(Message::Kind::RefusedCharacters));
    const std::string stem = answer.substr(0, answer.size() - std::min(answer.size(), suffixLength));
    if (endsWithInAnyCase(answer, ".txt")) {
        if (stem.empty())
            return TypedName::refusedWith(std::nullopt);
        if (!size.isTextSize())
            return TypedName::refusedWith(Message::of(Message::Kind::TextImageSize).withSize(size).withName(stem));
        return TypedName::accepted(stem, textFileOf(stem));
    }
    if (endsWithInAnyCase(answer, ".png")) {
        if (stem.empty())
            return TypedName::refusedWith(std::nullopt);
        if (answer == autosavePictureName)
            return TypedName::refusedWith(Message::of(Message::Kind::AutosaveName));
        return TypedName::accepted(answer, answer);
    }
    if (isPictureFileName(answer))
        return TypedName::refusedWith(Message::of(Message::Kind::PictureSuffix).withName(stem));
    if (size.isTextSize())
        return TypedName::accepted(answer, textFileOf(answer));
    // Only a picture holds an image of another size.
    return typedName(answer + ".png", size);
}

} // namespace

bool Session::maybeSave()
{
    waitForAutosave(); // what it asks about, and the files a save writes
    bool saved = true;
    if (tracer_.document().isUnsaved()) {
        switch (strokeEndingDialogs_.message(Message::of(Message::Kind::SaveFirst), Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes: saved = askNameAndSave(""); break;
        case Dialogs::Answer::Cancel: saved = false; break;
        default: break;
        }
    }
    setFileListVisible(false);
    return saved;
}

bool Session::saveAs() { return saveAs(""); }

bool Session::saveAs(const std::string& defaultAnswer)
{
    waitForAutosave();
    if (!listedFiles().empty())
        setFileListVisible(true); // the existing names, in view while a name is typed
    const bool saved = askNameAndSave(defaultAnswer);
    setFileListVisible(false);
    return saved;
}

bool Session::askNameAndSave(const std::string& defaultAnswer)
{
    for (;;) {
        const std::string answer = strokeEndingDialogs_.input(Prompt::of(Prompt::Kind::SaveName), defaultAnswer);
        if (answer.empty())
            return false;
        const TypedName typed = typedName(answer, tracer_.grid().size());
        if (typed.refused) {
            if (typed.refusal)
                strokeEndingDialogs_.message(*typed.refusal, Dialogs::Buttons::Ok);
            continue;
        }
        // The name is the image's only once its file is written: a name
        // refused here, or a save that fails, leaves the old one.
        if (exists(typed.file)
            && strokeEndingDialogs_.message(Message::of(Message::Kind::FileExists).withName(typed.name),
                                         Dialogs::Buttons::YesNo)
                   == Dialogs::Answer::No)
            continue;
        const WriteResult r = tracer_.saveUnder(typed.name, typed.file);
        // A save that failed is no reason to go on: the close or load it
        // guards would lose the image.
        if (!r)
            report(r);
        return bool(r);
    }
}

void Session::startUpOfferingRestore(const std::string& autosaveFile)
{
    waitForAutosave();
    if (strokeEndingDialogs_.message(Message::of(Message::Kind::RestoreQuestion), Dialogs::Buttons::YesNoDefaultYes)
        != Dialogs::Answer::Yes) {
        startUp();
        return;
    }
    // A drawing the window can't show is not shown as a white grid, unsaved,
    // whose first change would write over it: the named image opens, as
    // after No, and the drawing's file stays as it is.
    const Document& document = tracer_.document();
    const int side = tracer_.maxOpenSide();
    const ImageRead read = document.read(autosaveFile, side);
    const bool tooLarge = read.opened && (read.size.width > side || read.size.height > side);
    if (!read.opened || tooLarge) {
        keptAutosave_ = autosaveFile;
        // Why: the size, beside the longest side, or the reading's failure.
        Message unopened = Message::of(Message::Kind::UnopenedDrawing)
                               .withPath(document.folder().pathOf(autosaveFile))
                               .withKept(!read.missing);
        if (tooLarge)
            unopened = std::move(unopened).withSize(read.size).withNumber(side);
        else
            unopened = std::move(unopened).withFailure(read.failure.failed() ? read.failure
                                                                             : Failure::of(FailureReason::Unreadable));
        strokeEndingDialogs_.message(unopened, Dialogs::Buttons::Ok);
        startUp();
        return;
    }
    // Unsaved before the start-up's reload, which then reads the autosave
    // file and leaves the state unsaved.
    tracer_.markUnsaved();
    startUp(autosaveFile);
}

void Session::load()
{
    if (!maybeSave())
        return;
    if (!listedFiles().empty())
        setFileListVisible(true);
    else
        strokeEndingDialogs_.message(Message::of(Message::Kind::NoSavedFiles), Dialogs::Buttons::Ok);
}

bool Session::openListedFile(const std::string& listedName)
{
    waitForAutosave();
    setFileListVisible(false);
    const Document& document = tracer_.document();
    const std::string file = document.fileToOpen(listedName);
    if (observer_)
        observer_->readingFile(document.folder().pathOf(file));
    return openRead(listedName, document.read(file, tracer_.maxOpenSide()));
}

bool Session::openRead(const std::string& listedName, const ImageRead& read)
{
    // Read first: an image larger than the window opens leaves everything
    // as it was.
    const Document& document = tracer_.document();
    const std::string path = document.folder().pathOf(document.fileToOpen(listedName));
    if (tracer_.refuseTooLarge(read, path))
        return false;
    // Nor does one that can't be read: the box says why.
    if (!read.opened && !read.missing) {
        tracer_.tellNotOpened(read, path);
        return false;
    }
    // Another image: its history starts here.
    strokeChanged_ = false;
    history_.clear();
    // The name less its final ".txt", or a picture's suffix; the image reloads
    // from that file until it is saved.
    report(tracer_.openListed(listedName));
    (void)tracer_.reloadFrom(read, path); // told by the reload itself
    tracer_.clearRunStatus();
    return read.opened;
}

std::string Session::freeNameFor(const std::string& name) const
{
    std::string stem = name;
    std::string suffix;
    if (isTextImageName(name)) {
        stem = name.substr(0, name.size() - 4);
        suffix = ".txt";
    } else if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        suffix = name.substr(dot);
    }
    // The autosave picture and the writer's temporaries are never a copy's
    // name, taken or not.
    const AbstractImageFolder& folder = tracer_.document().folder();
    auto usable = [&folder](const std::string& candidate) {
        return AbstractImageFolder::isListedName(candidate) && !folder.exists(candidate);
    };
    if (!stem.empty() && usable(stem + suffix))
        return stem + suffix;
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + suffix;
        if (usable(candidate))
            return candidate;
    }
}

Session::OpenedFile Session::openFile(const std::string& path)
{
    if (!maybeSave())
        return {};
    const Document& document = tracer_.document();
    const AbstractImageFolder& folder = document.folder();
    const QFileInfo source(QString::fromStdString(path));
    const std::string name = QFile::encodeName(source.fileName()).toStdString();
    const QFileInfo home(QFile::decodeName(folder.folder().c_str()));
    const bool inFolder = source.exists() && home.exists() && source.canonicalPath() == home.canonicalFilePath();
    if (inFolder && AbstractImageFolder::isListedName(name))
        return {openListedFile(name), name, false};
    if (observer_)
        observer_->readingFile(path);
    const FileBytes bytes = ImageFolder::readFileBytes(QFile::encodeName(source.absoluteFilePath()).toStdString());
    if (!bytes.opened || bytes.failure.failed()) {
        const Failure why = bytes.failure.failed() ? bytes.failure : Failure::of(FailureReason::Unreadable);
        strokeEndingDialogs_.message(Message::ofFailure(why.doing(FailedAction::Open, path)), Dialogs::Buttons::Ok);
        return {};
    }
    const std::string copy = freeNameFor(name);
    const WriteResult written = folder.write(copy, bytes.bytes);
    if (!written) {
        report(written);
        return {};
    }
    // The copy is judged as the list's files are: one that does not open
    // leaves nothing behind.
    const ImageRead read = document.read(document.fileToOpen(copy), tracer_.maxOpenSide());
    if (tracer_.refuseTooLarge(read, path) || !read.opened) {
        (void)folder.remove(copy);
        tracer_.tellNotOpened(read, path);
        return {};
    }
    return {openRead(copy, read), copy, true};
}

void Session::dismissFileList() { setFileListVisible(false); }

void Session::save()
{
    waitForAutosave();
    const Document& document = tracer_.document();
    const std::string& file = document.imageFile();
    const GridSize size = tracer_.grid().size();
    const bool picture = !isTextImageName(file);
    if (document.fileName().empty() || (!picture && !size.isTextSize())) {
        saveAs();
        return;
    }
    if (picture) {
        // A JPEG can't hold blue on white exactly, nor is any picture but a
        // PNG, BMP or PPM written: the image becomes a PNG of its own, the
        // picture stays.
        if (!writableFormatOf(file)) {
            saveAs(pictureStemOf(file) + ".png");
            return;
        }
        // A picture of the user's loses its colours: asked first.
        if (exists(file) && !document.isOwnPicture(file, size)
            && strokeEndingDialogs_.message(Message::of(Message::Kind::ForeignPicture).withName(file),
                                         Dialogs::Buttons::YesNo)
                   != Dialogs::Answer::Yes)
            return;
    }
    report(tracer_.save());
}

} // namespace disctrace
