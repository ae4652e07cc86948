#include "grid/document.h"

#include "grid/history.h"
#include "grid/imageformat.h"
#include "grid/observer.h"
#include "grid/picturecodec.h"

#include <string_view>

namespace disctrace {

bool hasControlCharacter(const std::string& s)
{
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < 0x20 || b == 0x7f)
            return true;
        if (b == 0xc2 && k + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[k + 1]);
            if (next >= 0x80 && next <= 0x9f)
                return true;
        }
    }
    return false;
}

bool isValidName(const std::string& name)
{
    constexpr std::string_view refused = "/?<>\\:*|\"";
    if (name.empty())
        return false;
    return name.find_first_of(refused) == std::string::npos && !hasControlCharacter(name);
}

bool recordedNameUsable(const std::string& name)
{
    // The file list can give any name the folder holds; only what would
    // name another folder, or no file at all, is refused.
    return !name.empty() && name.size() <= maxRecordedName && name != "." && name != ".."
           && name.find('/') == std::string::npos && !hasControlCharacter(name);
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

ImageRead Document::read(const std::string& fileName) const
{
    if (isPictureFileName(fileName))
        return readPicture(folder_->readBytes(fileName), codec_);
    return folder_->read(fileName);
}

WriteResult Document::writeImage(const std::string& fileName, const CellGrid& grid) const
{
    if (grid.size().isTextSize())
        return folder_->write(fileName, encodeImage(grid));
    if (!codec_)
        return AbstractImageFolder::writeFailure(folder_->pathOf(fileName), "Pictures can't be written here");
    return folder_->write(fileName, codec_->encodePng(edgeCellsOf(grid)));
}

WriteResult Document::save(const CellGrid& grid)
{
    if (WriteResult r = writeImage(fileName_ + ".txt", grid); !r)
        return r; // the image keeps its save state
    markSaved();
    return recordName();
}

WriteResult Document::saveTo(const std::string& fileName, const CellGrid& grid)
{
    if (WriteResult r = writeImage(fileName, grid); !r)
        return r;
    return recordName();
}

WriteResult Document::recordName()
{
    return folder_->write(lastNameFileName, fileName_ + "\r\n");
}

std::string Document::lastName() const
{
    const std::optional<std::string> line = folder_->readFirstLine(lastNameFileName);
    if (!line || !recordedNameUsable(*line))
        return {};
    return *line;
}

} // namespace disctrace
