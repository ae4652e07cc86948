#include "window/session.h"

#include "grid/imageformat.h"

namespace disctrace {

bool Session::Exists(const std::string& sFilename) const { return tracer.doc.folder().exists(sFilename); }

bool Session::savecheck(std::int16_t saveas)
{
    bool result = true;
    bool askName = false;
    if (saveas != 0) {
        if (!listedFiles().empty())
            setFileListVisible(true); // the existing names, in view while a name is typed
        askName = true;
    } else if (tracer.doc.isUnsaved()) {
        switch (tracer.dialogs().message("This image is not saved, save it now", Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes: askName = true; break;
        case Dialogs::Answer::Cancel: result = false; break;
        default: break;
        }
    }

    while (askName) {
        const std::string answer = tracer.dialogs().input("What filename to save it as?", "");
        if (OKfilename(answer)) {
            // The name is the image's only once its file is written: a name
            // refused here, or a save that fails, leaves the old one.
            if (Exists(answer + ".txt")
                && tracer.dialogs().message("File " + answer + " exists, OverWrite?", Dialogs::Buttons::YesNo)
                       == Dialogs::Answer::No)
                continue;
            const WriteResult r = saveUnder(answer);
            // A save that failed is no reason to go on: the close or load it
            // guards would lose the image.
            if (!r) {
                report(r);
                result = false;
            }
            break;
        }
        if (answer.empty()) {
            result = false;
            break;
        }
        // A refused character: ask again, without a message.
    }

    setFileListVisible(false);
    return result;
}

WriteResult Session::saveUnder(const std::string& name)
{
    if (WriteResult r = tracer.doc.folder().write(name + ".txt", encodeImage(tracer.grid)); !r)
        return r;
    tracer.doc.setFileName(name);
    tracer.doc.markSaved();
    // The image is saved even if its name can't be recorded.
    return tracer.doc.savelastfilename();
}

void Session::loadOfferingRestore()
{
    // Unsaved before the start-up's reload, which then reads the autosave
    // file and leaves the state unsaved.
    if (tracer.dialogs().message(restoreQuestion, Dialogs::Buttons::YesNoDefaultYes) == Dialogs::Answer::Yes)
        tracer.doc.markUnsaved();
    load();
}

void Session::loadClick()
{
    if (!savecheck(0))
        return;
    if (!listedFiles().empty())
        setFileListVisible(true);
    else
        tracer.dialogs().message("No saved files yet!", Dialogs::Buttons::Ok);
}

void Session::fileChosen(const std::string& listedName)
{
    setFileListVisible(false);
    // Another image: its history starts here.
    strokeChanged_ = false;
    history_.clear();
    // The name less its final ".txt": every name opens its own file.
    const std::string suffix = ".txt";
    const bool listed = listedName.size() > suffix.size() && listedName.ends_with(suffix);
    tracer.doc.setFileName(listed ? listedName.substr(0, listedName.size() - suffix.size()) : listedName);
    tracer.doc.markSaved();
    tracer.startRow = -1;
    report(tracer.doc.savelastfilename());
    tracer.redrawit();
}

void Session::dismissFileList() { setFileListVisible(false); }

void Session::saveClick()
{
    if (tracer.doc.fileName().empty()) {
        savecheck(1);
        return;
    }
    std::string f;
    report(tracer.savefile(f));
}

void Session::saveAsClick() { savecheck(1); }

bool Session::queryUnload() { return savecheck(0); }

} // namespace disctrace
