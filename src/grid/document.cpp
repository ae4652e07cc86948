#include "grid/document.h"

#include "grid/imageformat.h"
#include "grid/observer.h"

#include <string_view>

namespace disctrace {

bool OKfilename(const std::string& fnam)
{
    constexpr std::string_view refused = "/?<>\\:*|\"";
    if (fnam.empty())
        return false;
    return fnam.find_first_of(refused) == std::string::npos;
}

void Document::setFileName(const std::string& name)
{
    if (fileName_ == name)
        return;
    fileName_ = name;
    if (observer_)
        observer_->fileNameChanged();
}

void Document::setState(SaveState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (observer_)
        observer_->saveStateChanged();
}

WriteResult Document::savefile(std::string& f, const CellGrid& grid)
{
    const bool currentImage = f.empty();
    if (currentImage)
        f = fileName_ + ".txt";
    if (WriteResult r = folder_.write(f, encodeImage(grid)); !r)
        return r; // the image keeps its save state
    if (currentImage)
        markSaved();
    return savelastfilename();
}

WriteResult Document::savelastfilename()
{
    return folder_.write(lastNameFileName, fileName_ + "\r\n");
}

std::string Document::getlastfilename() const
{
    const std::optional<std::string> line = folder_.readFirstLine(lastNameFileName);
    if (!line || !OKfilename(*line))
        return {};
    return *line;
}

} // namespace disctrace
