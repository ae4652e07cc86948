#include "session/session.h"

#include "grid/picturecodec.h"

namespace disctrace {

namespace {

// A name that reads as a file's: the image would be NAME.txt.txt, or a
// picture NAME.png.png. Any case, for that is how the user reads it.
bool endsInImageSuffix(const std::string& name)
{
    return endsWithInAnyCase(name, ".txt") || endsWithInAnyCase(name, ".png");
}

// A name whose file at that size would be the autosave (unsaved.png) has
// none.
bool hasFileAt(const std::string& name, GridSize size) { return imageFileName(name, size) != autosavePictureName; }

} // namespace

bool Session::maybeSave()
{
    bool saved = true;
    if (tracer_.document().isUnsaved()) {
        switch (tracer_.dialogs().message("This image is not saved, save it now", Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes: saved = askNameAndSave(); break;
        case Dialogs::Answer::Cancel: saved = false; break;
        default: break;
        }
    }
    setFileListVisible(false);
    return saved;
}

bool Session::saveAs()
{
    if (!listedFiles().empty())
        setFileListVisible(true); // the existing names, in view while a name is typed
    const bool saved = askNameAndSave();
    setFileListVisible(false);
    return saved;
}

bool Session::askNameAndSave()
{
    for (;;) {
        const std::string answer = tracer_.dialogs().input("What filename to save it as?", "");
        if (isValidName(answer) && !endsInImageSuffix(answer) && hasFileAt(answer, tracer_.grid().size())) {
            // The name is the image's only once its file is written: a name
            // refused here, or a save that fails, leaves the old one.
            if (!mayOverwrite(answer, true))
                continue;
            const WriteResult r = tracer_.document().saveUnder(answer, tracer_.grid());
            // A save that failed is no reason to go on: the close or load it
            // guards would lose the image.
            if (!r)
                report(r);
            return bool(r);
        }
        if (answer.empty())
            return false;
        // A refused character or suffix: ask again, without a message.
    }
}

bool Session::mayOverwrite(const std::string& name, bool nameAsked)
{
    const GridSize size = tracer_.grid().size();
    const std::string file = imageFileName(name, size);
    // Save As asks whenever the file is there; Save, which writes the
    // image's own file, never did.
    bool ask = nameAsked && exists(file);
    // A picture the program did not write is the user's own; NAME.txt would
    // open in the saved picture's place, so the save removes it.
    if (!size.isTextSize())
        ask = ask || exists(name + ".txt") || (exists(file) && !tracer_.document().isOwnPicture(file, size));
    return !ask
           || tracer_.dialogs().message("File " + name + " exists, OverWrite?", Dialogs::Buttons::YesNo)
                  != Dialogs::Answer::No;
}

void Session::startUpOfferingRestore(const std::string& autosaveFile)
{
    // Unsaved before the start-up's reload, which then reads the autosave
    // file and leaves the state unsaved.
    if (tracer_.dialogs().message(restoreQuestion, Dialogs::Buttons::YesNoDefaultYes) != Dialogs::Answer::Yes) {
        startUp();
        return;
    }
    tracer_.document().markUnsaved();
    startUp(autosaveFile);
}

void Session::load()
{
    if (!maybeSave())
        return;
    if (!listedFiles().empty())
        setFileListVisible(true);
    else
        tracer_.dialogs().message("No saved files yet!", Dialogs::Buttons::Ok);
}

void Session::openListedFile(const std::string& listedName)
{
    setFileListVisible(false);
    // Read first: an image larger than the window opens leaves everything
    // as it was.
    Document& document = tracer_.document();
    const std::string file = document.fileToOpen(listedName);
    const ImageRead read = document.read(file);
    const std::string path = document.folder().pathOf(file);
    if (tracer_.refuseTooLarge(read, path))
        return;
    // Another image: its history starts here.
    strokeChanged_ = false;
    history_.clear();
    // The name less its final ".txt", or a picture's suffix; the image reloads
    // from that file until it is saved.
    document.open(listedName);
    document.markSaved();
    tracer_.requireStart();
    report(document.recordName());
    tracer_.reloadFrom(read, path);
    tracer_.clearRunStatus();
}

void Session::dismissFileList() { setFileListVisible(false); }

void Session::save()
{
    const std::string& name = tracer_.document().fileName();
    if (name.empty() || !hasFileAt(name, tracer_.grid().size())) {
        saveAs();
        return;
    }
    if (mayOverwrite(name, false))
        report(tracer_.save());
}

} // namespace disctrace
