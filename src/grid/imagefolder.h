#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace disctrace {

// The outcome of a write; on failure a sentence naming the file and the reason.
struct WriteResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

// What a reload read from an image file.
struct ImageRead {
    bool opened = false;
    std::vector<int> cells;      // in file order
    bool stoppedOutOfRange = false; // a line outside 0..399 ended the reading
    bool failed = false;         // a read error ended the reading
    int lines = 0;               // lines read, the stopping line included
};

// The one folder that holds the images, the autosave file and the record of
// the last image name. Files are written aside and renamed over the old
// ones, so a failed write leaves the old file whole.
class ImageFolder {
public:
    explicit ImageFolder(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    std::string pathOf(const std::string& fileName) const;

    WriteResult write(const std::string& fileName, const std::string& bytes) const;
    static WriteResult writeFile(const std::string& path, const std::string& bytes);
    static ImageRead readImage(const std::string& path);
    // The first line without its line end; nullopt when the file can't be
    // opened or holds no line at all.
    std::optional<std::string> readFirstLine(const std::string& fileName) const;
    bool exists(const std::string& path) const;
    // The folder's image files, NAME.txt with a name that is not empty,
    // sorted by name.
    std::vector<std::string> imageFiles() const;

    // Tests make writes fail: called with the file name, returns the number of
    // bytes to write before the write fails, or nullopt to write normally.
    using WriteFault = std::function<std::optional<std::size_t>(const std::string& fileName)>;
    static void setWriteFault(WriteFault fault);

private:
    std::string folder_;
};

} // namespace disctrace
