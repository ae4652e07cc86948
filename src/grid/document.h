#pragma once
#include "grid/gridsize.h"
#include "grid/imagefolder.h"

#include <cstddef>
#include <memory>
#include <string>

namespace disctrace {

class CellGrid;
class ImageObserver;
class PictureCodec;

enum class SaveState { Initial, Saved, Unsaved };

// The autosave file: the text format at 20 x 20, a picture at other sizes.
inline const std::string autosaveFileName = "unsaved.dat";
inline const std::string autosavePictureName = "unsaved.png";
inline const std::string lastNameFileName = "lastopened.dat";

inline const std::string& autosaveFileFor(GridSize size)
{
    return size.isTextSize() ? autosaveFileName : autosavePictureName;
}

// The file of the image of that name at that size: NAME.txt at 20 x 20,
// NAME.png at any other size.
std::string imageFileName(const std::string& name, GridSize size);
// The image name of a file: less ".txt", or less a picture's suffix (in any
// case); any other name is its own.
std::string imageNameOf(const std::string& fileName);

// True when the name is not empty and holds none of / ? < > \ : * | " and
// no control character.
bool isValidName(const std::string& name);

// A control character among the bytes: C0 (NUL included), DEL, or C1 as
// UTF-8 encodes it.
bool hasControlCharacter(const std::string& s);

// Whether a name read from the last-name record is reopened: anything but
// what could leave the folder or is no name ("/", "." or "..", a control
// character, an empty name, or one longer than maxRecordedName bytes).
bool recordedNameUsable(const std::string& name);
// The longest line the folder reads as a first line.
inline constexpr std::size_t maxRecordedName = AbstractImageFolder::maxFirstLine;

// The current image: its name, its save state and the folder it lives in.
class Document {
public:
    explicit Document(std::string folder) : folder_(std::make_unique<ImageFolder>(std::move(folder))) {}
    explicit Document(std::unique_ptr<AbstractImageFolder> folder) : folder_(std::move(folder)) {}

    const AbstractImageFolder& folder() const { return *folder_; }

    // Reads and writes the pictures; none: no picture can be read or
    // written, and such a read or save fails with the reason.
    void setCodec(const PictureCodec* codec) { codec_ = codec; }
    const PictureCodec* codec() const { return codec_; }

    // A file of the folder as a reload reads it: a picture by its suffix
    // (any case), the text format otherwise.
    ImageRead read(const std::string& fileName) const;
    // Writes the image's edge cells to a file of the folder in the form of
    // its size: the text format at 20 x 20, a PNG at any other.
    WriteResult writeImage(const std::string& fileName, const CellGrid& grid) const;

    const std::string& fileName() const { return fileName_; }
    // A new name: its file is found by the name again (see imageFile()).
    void setFileName(const std::string& name);
    // The image of a file: its name less the suffix, read from that file.
    void open(const std::string& fileName);
    // The file that open(fileName) then reads: that one, or for a name that
    // is no image file's, the file of that name.
    std::string fileToOpen(const std::string& fileName) const;
    // The file a reload reads while the image is saved: the one it was
    // opened from or last saved to; for a name alone, NAME.txt or NAME.png,
    // the one that exists (.txt first), else another picture of that name
    // (.jpg, .bmp, .ppm or a suffix in other case), else NAME.txt.
    std::string imageFile() const;

    SaveState saveState() const { return state_; }
    bool isUnsaved() const { return state_ == SaveState::Unsaved; }
    void markSaved() { setState(SaveState::Saved); }
    void markUnsaved() { setState(SaveState::Unsaved); }

    // Writes the edge cells to the current image's file, NAME.txt or
    // NAME.png by its size, marks the image saved once the file is written,
    // then records the name.
    WriteResult save(const CellGrid& grid) { return saveUnder(fileName_, grid); }
    // The same under a new name, which the image takes only once its file is
    // written, so a failed save changes nothing. A picture saved removes
    // NAME.txt, which would otherwise open in its place.
    WriteResult saveUnder(const std::string& name, const CellGrid& grid);
    // A picture such as the program writes, of that size: every pixel blue
    // or white. A file that is no picture, or can't be read, is none.
    bool isOwnPicture(const std::string& fileName, GridSize size) const;
    // Writes the edge cells to another file of the folder, such as the
    // autosave file, then records the name; the save state stays.
    WriteResult saveTo(const std::string& fileName, const CellGrid& grid);
    // Writes the current name to the last-name record.
    WriteResult recordName();
    // The recorded name; one that recordedNameUsable refuses counts as none.
    std::string lastName() const;

    void setObserver(ImageObserver* o) { observer_ = o; }

private:
    void setState(SaveState s);
    std::string fileOfName(const std::string& name) const;

    std::unique_ptr<AbstractImageFolder> folder_;
    const PictureCodec* codec_ = nullptr;
    std::string fileName_;
    std::string imageFile_; // empty: the file of the name
    SaveState state_ = SaveState::Initial;
    ImageObserver* observer_ = nullptr;
};

} // namespace disctrace
