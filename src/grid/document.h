#pragma once
#include "grid/gridsize.h"
#include "grid/imagefolder.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace disctrace {

class CellGrid;
class EdgeCells;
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

// The name of the image a file holds: a text image's is its file's less
// ".txt", a picture's is the picture's whole file name ("photo.jpg"); any
// other file's is its own name.
std::string imageNameOf(const std::string& fileName);
// The file of a text image of that name.
inline std::string textFileOf(const std::string& name) { return name + ".txt"; }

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

    // A file of the folder as a reload reads it: a text image by its name
    // (isTextImageName), any other file by its content, as a picture; one
    // larger than maxSide a side opens at its size with no cells.
    ImageRead read(const std::string& fileName, int maxSide = GridSize::maxSide) const;
    // What the folder's list shows: its text images NAME.txt and the files
    // whose first bytes are a picture's (all that a picture's suffix names,
    // without a codec), sorted by name.
    std::vector<std::string> listedFiles() const;
    // Writes the image's edge cells to a file of the folder in the form its
    // name asks for: the text format for a text image's name, which holds
    // 20 x 20 images only, else a picture by its suffix (PNG, BMP or PPM).
    WriteResult writeImage(const std::string& fileName, const CellGrid& grid) const;
    // The same from the edge cells alone, which may be taken from the grid
    // earlier: safe on another thread than the document's, as it reads
    // nothing the document changes.
    WriteResult writeImage(const std::string& fileName, const EdgeCells& image) const;

    // The image's name, as the label shows it and the last-name record
    // keeps it: NAME for the text image NAME.txt, a picture's file name
    // with its suffix.
    const std::string& fileName() const { return fileName_; }
    // A name as the last-name record holds it, with the file it names (see
    // fileOfName); an empty name is an unnamed image.
    void setFileName(const std::string& name);
    // The image of a file of the folder, named after it (imageNameOf).
    void open(const std::string& fileName);
    // The file that open(fileName) then reads: that one when it is a text
    // image's or a picture's, else the file of that name.
    std::string fileToOpen(const std::string& fileName) const;
    // The file the image's name names, which a reload reads while the image
    // is saved and Save writes: the one it was opened from or saved to.
    const std::string& imageFile() const { return imageFile_; }
    // The file a recorded name names, and the name it then has. A picture's
    // name is that picture, or NAME.txt where only that exists (a text image
    // named like a picture). Any other name is NAME.txt, except that a
    // record of an older version, which named the picture NAME.png by NAME
    // alone, still opens NAME.png where NAME.txt is missing and NAME.png is
    // a picture the program writes; the name is then NAME.png.
    struct NamedFile {
        std::string name;
        std::string file;
    };
    NamedFile fileOfName(const std::string& name) const;

    SaveState saveState() const { return state_; }
    bool isUnsaved() const { return state_ == SaveState::Unsaved; }
    void markSaved() { setState(SaveState::Saved); }
    void markUnsaved() { setState(SaveState::Unsaved); }

    // Writes the edge cells to the image's own file, marks the image saved
    // once the file is written, then records the name.
    WriteResult save(const CellGrid& grid) { return saveUnder(fileName_, imageFile_, grid); }
    // The same under a new name and its file, which the image takes only
    // once the file is written, so a failed save changes nothing. No other
    // file of the folder is touched but the last-name record.
    WriteResult saveUnder(const std::string& name, const std::string& file, const CellGrid& grid);
    // A picture such as the program writes, of that size if one is given:
    // every pixel blue or white. A file that is no picture, or can't be
    // read, is none.
    bool isOwnPicture(const std::string& fileName, std::optional<GridSize> size = std::nullopt) const;
    // Writes the edge cells to another file of the folder, such as the
    // autosave file, then records the name; the save state stays.
    WriteResult saveTo(const std::string& fileName, const CellGrid& grid);
    // Writes the current name to the last-name record.
    WriteResult recordName() { return recordName(fileName_); }
    // Writes that name to it; safe on another thread, as writeImage.
    WriteResult recordName(const std::string& name) const;
    // The recorded name; one that recordedNameUsable refuses counts as none.
    std::string lastName() const;

    void setObserver(ImageObserver* o) { observer_ = o; }

private:
    void setState(SaveState s);
    void setNameAndFile(const std::string& name, const std::string& file);
    // A picture file, judged by its first bytes before the rest is read.
    FileBytes readPictureBytes(const std::string& fileName) const;
    // Whether the list shows that file, no text image's, as a picture.
    bool isListedPicture(const std::string& fileName) const;

    std::unique_ptr<AbstractImageFolder> folder_;
    const PictureCodec* codec_ = nullptr;
    std::string fileName_;
    std::string imageFile_ = textFileOf("");
    SaveState state_ = SaveState::Initial;
    ImageObserver* observer_ = nullptr;
};

} // namespace disctrace
