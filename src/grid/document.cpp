/*
 * Decides which file of the folder an image name stands for, and sends each read or write to the
 * text format or the picture codec by the file's name. The name and its file are set together,
 * whether an image is opened, saved or restored from the last-name record. A save runs in a fixed
 * order: the file is written, then the name and save state change, then the name is recorded. The
 * observer hears of a name or a state only when it differs from the one before.
 */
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
        // Unsigned, because a plain char may be negative, and every byte from 0x80 up would then
        // count as below 0x20.
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < 0x20 || b == 0x7f)
            return true;
        // C1 is U+0080 to U+009F, in UTF-8 the byte 0xc2 and then 0x80 to 0x9f. So c2 85 is
        // refused, while c2 a0, a no-break space, passes.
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

std::string imageNameOf(const std::string& fileName)
{
    constexpr std::string_view text = ".txt";
    // The length must be greater, not equal, so that a file called just ".txt" keeps its name
    // instead of getting an empty one.
    if (fileName.size() > text.size() && fileName.ends_with(text))
        return fileName.substr(0, fileName.size() - text.size());
    return fileName;
}

void Document::setNameAndFile(const std::string& name, const std::string& file)
{
    // Set before the names are compared, since the same name may now stand for another file:
    // "a.png" can mean a.png or a.png.txt.
    imageFile_ = file;
    if (fileName_ == name)
        return;
    fileName_ = name;
    if (observer_)
        observer_->fileNameChanged();
}

void Document::setFileName(const std::string& name)
{
    const NamedFile named = fileOfName(name);
    setNameAndFile(named.name, named.file);
}

// The file isn't looked up again from the shortened name: a.png.txt gets the name "a.png", which
// fileOfName() would take to a.png if that exists too.
void Document::open(const std::string& fileName) { setNameAndFile(imageNameOf(fileName), fileToOpen(fileName)); }

std::string Document::fileToOpen(const std::string& fileName) const
{
    // The list shows NAME.txt and pictures, each the file it names.
    if (!isTextImageName(fileName) || imageNameOf(fileName) != fileName)
        return fileName;
    // Only a text image's name that imageNameOf() can't shorten comes here, and it is looked up as
    // a recorded name is.
    return fileOfName(fileName).file;
}

Document::NamedFile Document::fileOfName(const std::string& name) const
{
    const std::string text = textFileOf(name);
    // An empty name is no name: its file is ".txt", as ever. The autosave is
    // no picture of its name.
    if (name.empty() || name == autosavePictureName)
        return {name, text};
    // The picture wins when both files exist, and also when neither does; "a.png" leads to
    // a.png.txt only if that alone is there.
    if (isPictureFileName(name))
        return {name, !folder_->exists(name) && folder_->exists(text) ? text : name};
    if (folder_->exists(text))
        return {name, text};
    const std::string picture = name + ".png";
    // isOwnPicture() reads and decodes the whole file, so it comes after the cheaper test for
    // NAME.txt. The autosave is ruled out because the name "unsaved" would otherwise lead to
    // unsaved.png.
    if (picture != autosavePictureName && isOwnPicture(picture))
        return {picture, picture};
    // A picture named without a suffix names itself.
    if (!isTextImageName(name) && folder_->isPlainFile(name) && isListedPicture(name))
        return {name, name};
    // This file need not exist yet: it is where the first save of a new name goes.
    return {name, text};
}

void Document::setState(SaveState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (observer_)
        observer_->saveStateChanged();
}

FileBytes Document::readPictureBytes(const std::string& fileName) const
{
    return folder_->readBytes(fileName, [this](std::string_view head, std::int64_t fileBytes) {
        return judgePictureHead(codec_, head, fileBytes);
    });
}

ImageRead Document::read(const std::string& fileName, int maxSide) const
{
    // maxSide bears on pictures only; a text image is read without it.
    if (isTextImageName(fileName))
        return folder_->read(fileName);
    return readPicture(readPictureBytes(fileName), codec_, maxSide);
}

bool Document::isListedPicture(const std::string& fileName) const
{
    if (!codec_)
        return isPictureFileName(fileName);
    // Stays false when the file can't be opened, since the judge that sets it is then not called.
    bool picture = false;
    // Only the first bytes are read: the judge refuses the rest.
    (void)folder_->readBytes(fileName, [&](std::string_view head, std::int64_t) {
        picture = codec_->readHeader(head).isPicture();
        return HeadJudgement{Failure::of(FailureReason::Unreadable), 0, {}}; // any refusal: the rest is not wanted
    });
    return picture;
}

std::vector<std::string> Document::listedFiles() const
{
    std::vector<std::string> listed;
    // The folder's sorted order is kept. Text images pass by name alone, while with a codec each
    // other file is opened for its first bytes.
    for (std::string& name : folder_->imageFiles())
        if (isTextImageName(name) || isListedPicture(name))
            listed.push_back(std::move(name));
    return listed;
}

WriteResult Document::writeImage(const std::string& fileName, const CellGrid& grid) const
{
    return writeImage(fileName, edgeCellsOf(grid));
}

WriteResult Document::writeImage(const std::string& fileName, const EdgeCells& image) const
{
    if (isTextImageName(fileName)) {
        // The text format counts cells of a 20 x 20 grid: at any other size
        // its indices would name other cells.
        if (!image.size().isTextSize())
            return AbstractImageFolder::writeFailure(folder_->pathOf(fileName),
                                                     Failure::of(FailureReason::TextImageSize));
        return folder_->write(fileName, encodeImage(image));
    }
    // The suffix is checked before the codec, so an unwritable kind is given as the reason even
    // when no codec is set.
    const std::optional<PictureFormat> format = writableFormatOf(fileName);
    if (!format)
        return AbstractImageFolder::writeFailure(folder_->pathOf(fileName),
                                                 Failure::of(FailureReason::PictureKindUnwritable));
    if (!codec_)
        return AbstractImageFolder::writeFailure(folder_->pathOf(fileName),
                                                 Failure::of(FailureReason::PicturesUnwritable));
    const std::string bytes = codec_->encode(image, *format);
    // Empty bytes mean that encoding failed; writing them would replace the old file with an empty
    // one.
    if (bytes.empty())
        return AbstractImageFolder::writeFailure(folder_->pathOf(fileName), Failure::of(FailureReason::PictureNotMade));
    return folder_->write(fileName, bytes);
}

WriteResult Document::saveUnder(const std::string& name, const std::string& file, const CellGrid& grid)
{
    if (WriteResult r = writeImage(file, grid); !r)
        return r; // the image keeps its name and its save state
    // save() passes fileName_ and imageFile_ themselves, so these may be assignments of a string
    // to itself, which change nothing. The name must be set before recordName(), which writes
    // fileName_.
    setNameAndFile(name, file);
    markSaved();
    // The image is saved even if its name can't be recorded.
    return recordName();
}

bool Document::isOwnPicture(const std::string& fileName, std::optional<GridSize> size) const
{
    if (!codec_)
        return false;
    const FileBytes file = readPictureBytes(fileName);
    if (!file.opened || file.failure.failed())
        return false;
    const PictureRead picture = codec_->decode(file.bytes);
    // The size is compared only if the caller gave one; without it a plain blue and white picture
    // of any size will do.
    return picture.ok && picture.plainBlueOnWhite && (!size || picture.cells.size() == *size);
}

WriteResult Document::saveTo(const std::string& fileName, const CellGrid& grid)
{
    if (WriteResult r = writeImage(fileName, grid); !r)
        return r;
    // Records the image's current name, not the file just written: after an autosave of "a" the
    // record still says "a".
    return recordName();
}

WriteResult Document::recordName(const std::string& name) const
{
    // readFirstLine() drops the line end again, so lastName() gets back the name as it was
    // written.
    return folder_->write(lastNameFileName, name + "\r\n");
}

std::string Document::lastName() const
{
    const std::optional<std::string> line = folder_->readFirstLine(lastNameFileName);
    // The name is checked again on reading, as the file may hold anything by then. An unnamed
    // image's record has an empty line and also comes back as no name.
    if (!line || !recordedNameUsable(*line))
        return {};
    return *line;
}

} // namespace disctrace
