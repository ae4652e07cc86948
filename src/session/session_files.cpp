#include "session/session.h"

#include "grid/picturecodec.h"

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

void Session::openListedFile(const std::string& listedName)
{
    setFileListVisible(false);
    // Read first: an image larger than the window opens leaves everything
    // as it was.
    const Document& document = tracer_.document();
    const std::string file = document.fileToOpen(listedName);
    const ImageRead read = document.read(file, tracer_.maxOpenSide());
    const std::string path = document.folder().pathOf(file);
    if (tracer_.refuseTooLarge(read, path))
        return;
    // Another image: its history starts here.
    strokeChanged_ = false;
    history_.clear();
    // The name less its final ".txt", or a picture's suffix; the image reloads
    // from that file until it is saved.
    report(tracer_.openListed(listedName));
    (void)tracer_.reloadFrom(read, path); // told by the reload itself
    tracer_.clearRunStatus();
}

void Session::dismissFileList() { setFileListVisible(false); }

void Session::save()
{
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
