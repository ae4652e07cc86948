// The strokes' side of the session: the autosaves a stroke puts off, and the
// boxes that end it.
#include "session/session.h"

#include <algorithm>

namespace disctrace {

Session::~Session()
{
    // Nobody is left to tell of an outcome.
    observer_ = nullptr;
    ending_ = true;
    waitForAutosave();
}

std::int64_t Session::autosaveDueInMs() const
{
    if (!pendingSinceMs_)
        return 0;
    return std::max<std::int64_t>(0, autosaveDelayMs - (clock_.tickMs() - *pendingSinceMs_));
}

void Session::completeAutosave()
{
    if (pendingSinceMs_)
        autosave();
}

void Session::writeAutosaveIfDue()
{
    if (pendingSinceMs_ && clock_.tickMs() - *pendingSinceMs_ >= autosaveDelayMs)
        autosave();
}

const EdgeCells& Session::edgeCellsNow() const
{
    const std::uint64_t count = tracer_.grid().changeCount();
    if (edgeCellsTakenAt_ != count) {
        edgeCells_ = edgeCellsOf(tracer_.grid());
        edgeCellsTakenAt_ = count;
    }
    return edgeCells_;
}

AutosaveWriter::Write Session::autosaveWrite() const
{
    // The record changes only with the name: rewriting it unchanged would
    // double each autosave's syncs. It is read only when it is a plain file,
    // not a link; anything else is written, and so refused as the writer
    // refuses it, with its box.
    const Document& doc = tracer_.document();
    std::optional<std::string> name;
    if (!doc.folder().isPlainFile(lastNameFileName) || doc.folder().readFirstLine(lastNameFileName) != doc.fileName())
        name = doc.fileName();
    return [&doc, file = autosaveFileFor(tracer_.grid().size()), image = edgeCellsNow(), name] {
        const WriteResult r = doc.writeImage(file, image);
        if (!r || !name)
            return r;
        return doc.recordName(*name);
    };
}

Dialogs::Answer Session::StrokeEndingDialogs::message(const Message& said, Buttons buttons)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.message(said, buttons);
}

std::string Session::StrokeEndingDialogs::input(const Prompt& prompt, const std::string& defaultAnswer)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.input(prompt, defaultAnswer);
}

std::string Session::StrokeEndingDialogs::openFileName(const std::string& title, const std::string& folder,
                                                      const std::string& filter)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.openFileName(title, folder, filter);
}

std::string Session::StrokeEndingDialogs::saveFileName(const std::string& title, const std::string& suggestedPath,
                                                       const std::string& filter, const std::string& defaultSuffix)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.saveFileName(title, suggestedPath, filter, defaultSuffix);
}

std::unique_ptr<ProgressBox> Session::StrokeEndingDialogs::progress(const std::string& text, std::int64_t total)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.progress(text, total);
}

} // namespace disctrace
