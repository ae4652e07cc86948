#include "grid/document.h"

#include "grid/history.h"
#include "grid/imageformat.h"
#include "grid/observer.h"
#include "grid/picturecodec.h"

#include <iterator>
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

namespace {

// A picture suffix's place in the order a name's pictures are looked for.
int pictureRank(std::string_view suffix)
{
    for (std::size_t k = 0; k < std::size(pictureSuffixes); ++k) {
        const std::string_view known = pictureSuffixes[k];
        if (suffix == known)
            return int(2 * k);
        if (suffix.size() == known.size() && endsWithInAnyCase(suffix, known))
            return int(2 * k + 1);
    }
    return int(2 * std::size(pictureSuffixes));
}

} // namespace

std::string imageFileName(const std::string& name, GridSize size)
{
    return name + (size.isTextSize() ? ".txt" : ".png");
}

std::string imageNameOf(const std::string& fileName)
{
    constexpr std::string_view text = ".txt";
    if (fileName.size() > text.size() && fileName.ends_with(text))
        return fileName.substr(0, fileName.size() - text.size());
    // Every picture suffix has four characters, the dot included.
    if (isPictureFileName(fileName))
        return fileName.substr(0, fileName.size() - pictureSuffixes[0].size());
    return fileName;
}

void Document::setFileName(const std::string& name)
{
    if (fileName_ == name)
        return;
    fileName_ = name;
    imageFile_.clear();
    if (observer_)
        observer_->fileNameChanged();
}

void Document::open(const std::string& fileName)
{
    const std::string name = imageNameOf(fileName);
    setFileName(name);
    // A name that is no image file's opens the file of that name, as any name.
    imageFile_ = name != fileName ? fileName : std::string();
}

std::string Document::fileToOpen(const std::string& fileName) const
{
    return imageNameOf(fileName) != fileName ? fileName : fileOfName(fileName);
}

std::string Document::imageFile() const { return imageFile_.empty() ? fileOfName(fileName_) : imageFile_; }

std::string Document::fileOfName(const std::string& name) const
{
    const std::string text = name + ".txt";
    // An empty name is no name: its file is ".txt", as ever.
    if (name.empty() || folder_->exists(text))
        return text;
    const std::string picture = name + ".png";
    if (picture == autosavePictureName)
        return text; // the autosave is no image of that name
    if (folder_->exists(picture))
        return picture;
    // A picture the list opened under this name: by the suffixes' order,
    // each in lower case first, then the list's order.
    std::string found;
    int foundRank = 0;
    for (const std::string& file : folder_->imageFiles()) {
        if (!isPictureFileName(file) || imageNameOf(file) != name)
            continue;
        const int rank = pictureRank(std::string_view(file).substr(name.size()));
        if (found.empty() || rank < foundRank) {
            found = file;
            foundRank = rank;
        }
    }
    return found.empty() ? text : found;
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

WriteResult Document::saveUnder(const std::string& name, const CellGrid& grid)
{
    const std::string file = imageFileName(name, grid.size());
    if (WriteResult r = writeImage(file, grid); !r)
        return r; // the image keeps its name and its save state
    setFileName(name);
    imageFile_ = file;
    markSaved();
    WriteResult removed;
    if (!grid.size().isTextSize() && folder_->exists(name + ".txt"))
        removed = folder_->remove(name + ".txt");
    // The image is saved even if its name can't be recorded.
    const WriteResult recorded = recordName();
    return removed ? recorded : removed;
}

bool Document::isOwnPicture(const std::string& fileName, GridSize size) const
{
    if (!codec_)
        return false;
    const FileBytes file = folder_->readBytes(fileName);
    if (!file.opened || !file.error.empty())
        return false;
    const PictureRead picture = codec_->decode(file.bytes);
    return picture.ok && picture.plainBlueOnWhite && picture.cells.size() == size;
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
