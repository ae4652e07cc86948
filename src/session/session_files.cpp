#include "session/session.h"

namespace disctrace {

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
        if (isValidName(answer)) {
            // The name is the image's only once its file is written: a name
            // refused here, or a save that fails, leaves the old one.
            if (exists(imageFileName(answer, tracer_.grid().size()))
                && tracer_.dialogs().message("File " + answer + " exists, OverWrite?", Dialogs::Buttons::YesNo)
                       == Dialogs::Answer::No)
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
        // A refused character: ask again, without a message.
    }
}

void Session::startUpOfferingRestore()
{
    // Unsaved before the start-up's reload, which then reads the autosave
    // file and leaves the state unsaved.
    if (tracer_.dialogs().message(restoreQuestion, Dialogs::Buttons::YesNoDefaultYes) == Dialogs::Answer::Yes)
        tracer_.document().markUnsaved();
    startUp();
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
    // Another image: its history starts here.
    strokeChanged_ = false;
    history_.clear();
    // The name less its final ".txt", or a picture's suffix; the image reloads
    // from that file until it is saved.
    tracer_.document().open(listedName);
    tracer_.document().markSaved();
    tracer_.requireStart();
    report(tracer_.document().recordName());
    tracer_.reload();
    tracer_.clearRunStatus();
}

void Session::dismissFileList() { setFileListVisible(false); }

void Session::save()
{
    if (tracer_.document().fileName().empty()) {
        saveAs();
        return;
    }
    report(tracer_.save());
}

} // namespace disctrace
