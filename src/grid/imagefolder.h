#pragma once
#include "grid/abstractimagefolder.h"
#include "grid/edgecells.h"
#include "grid/gridsize.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace disctrace {

// The outcome of a write, and on failure what failed.
struct [[nodiscard]] WriteResult {
    bool ok = true;
    Failure failure;
    explicit operator bool() const { return ok; }
};

// What a reload read from an image file. Painting a cell blue twice is
// painting it once, so the cells are kept as a set, a bit a cell: the memory
// a read takes is an eighth of a byte a cell of the grid, whatever the file
// or the picture holds.
struct [[nodiscard]] ImageRead {
    GridSize size;               // a text file is always 20 x 20
    bool opened = false;
    bool missing = false;        // not opened because there is no such file
    Failure failure;             // why it was not opened
    bool notAnImage = false;     // not opened because it is neither a text image nor a picture
    EdgeCells cells;             // every cell read, over size (where none was, of any size)
    bool stoppedOutOfRange = false; // a line outside the image ended the reading
    bool failed = false;         // a read error ended the reading
    int lines = 0;               // lines read, the stopping line included
};

// A whole file as read, for the pictures.
struct [[nodiscard]] FileBytes {
    bool opened = false;
    bool missing = false; // not opened because there is no such file
    Failure failure;      // why it was not opened or not read whole
    std::string bytes;
};

// The one folder that holds the images, the autosave file and the record of
// the last image name. Every file is written whole or not at all: aside
// first, synced, then renamed over the old one, so a failed write leaves the
// old file as it was. An old file that the user may not write is refused, not
// replaced, though the folder would allow the rename.
class ImageFolder : public AbstractImageFolder {
public:
    explicit ImageFolder(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const override { return folder_; }
    std::string pathOf(const std::string& fileName) const override;

    // No image needs a thousandth of this; a larger file is refused unread.
    static constexpr std::int64_t maxImageFileBytes = std::int64_t(64) << 20;
    // Temporary files of the writer: this prefix, six letters or digits and
    // this suffix, beside the file they are renamed to.
    static constexpr const char* temporaryPrefix = ".disctrace-";
    static constexpr const char* temporarySuffix = ".tmp";
    // A new name of that form, its six letters drawn at random.
    static std::string temporaryName();

    // Writes one of the program's own files, which never leaves the folder:
    // a link to a file inside the folder is written through (the file it
    // names is replaced, the link stays); a link leading out of the folder or
    // to nothing, and a name held by anything but a regular file, are
    // refused with nothing written.
    WriteResult write(const std::string& fileName, const std::string& bytes) const override;
    // Writes a file the user named, wherever it is. A regular file (or a new
    // one) is replaced whole; a device or a FIFO is written in place, never
    // replaced, and a FIFO that no one reads is refused at once.
    static WriteResult writeFile(const std::string& path, const std::string& bytes);
    // Writes all the bytes to an open descriptor, such as standard output;
    // shownName names it in the failure.
    static WriteResult writeDescriptor(int fd, const std::string& shownName, const std::string& bytes);

    // Regular files only, up to maxImageFileBytes: anything else is a file
    // that can't be opened, and no FIFO or device is ever opened.
    static ImageRead readImage(const std::string& path);
    ImageRead read(const std::string& fileName) const override { return readImage(pathOf(fileName)); }
    // The same refusals as readImage; a read error is said in failure, with
    // opened set and no bytes. With a judge, as readBytes says: a file
    // larger than the judge allows is refused once it is opened, unread.
    static FileBytes readFileBytes(const std::string& path, const HeadJudge& judge = {});
    FileBytes readBytes(const std::string& fileName, const HeadJudge& judge = {}) const override
    {
        return readFileBytes(pathOf(fileName), judge);
    }
    // The first line without its line end; nullopt when the file can't be
    // opened (or is no regular file) or holds no line at all.
    std::optional<std::string> readFirstLine(const std::string& fileName) const override;
    WriteResult remove(const std::string& fileName) const override;
    bool exists(const std::string& fileName) const override;
    bool isPlainFile(const std::string& fileName) const override;
    // The folder's image files (isListedName), sorted by name.
    std::vector<std::string> imageFiles() const override;

    // Removes the writer's temporary files left in the folder by a program
    // that ended while writing: regular files whose names have exactly the
    // temporary form, nothing else. Returns how many were removed. Only safe
    // while no other program writes in the folder.
    int removeStaleTemporaries() const;
    static bool isTemporaryName(const std::string& name);

    // Tests make writes fail: called with the file name, returns the number of
    // bytes to write before the write fails, or nullopt to write normally.
    using WriteFault = std::function<std::optional<std::size_t>(const std::string& fileName)>;
    static void setWriteFault(WriteFault fault);

private:
    std::string folder_;
};

} // namespace disctrace
