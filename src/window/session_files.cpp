#include "window/session.h"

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
            tracer.doc.setFileName(answer);
            const std::string& name = tracer.doc.fileName();
            if (Exists(tracer.doc.folder().pathOf(name + ".txt"))
                && tracer.dialogs().message("File " + name + " exists, OverWrite?", Dialogs::Buttons::YesNo)
                       == Dialogs::Answer::No)
                continue;
            std::string f;
            const WriteResult r = tracer.savefile(f);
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
    tracer.doc.setFileName(listedName.substr(0, listedName.find('.')));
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
