#pragma once
#include "grid/imagefolder.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace disctrace {

// An image folder held in memory, each file a name and its bytes, for runs
// that need a folder but test no file of the disk's: it reads, lists and
// refuses names as the folder on disk does. Copies are handles on the same
// files, as two ImageFolder objects on one path are.
class MemoryImageFolder final : public AbstractImageFolder {
public:
    // folder: the path its files are shown under.
    explicit MemoryImageFolder(std::string folder = "images");

    const std::string& folder() const override { return folder_; }
    std::string pathOf(const std::string& fileName) const override;

    WriteResult write(const std::string& fileName, const std::string& bytes) const override;
    ImageRead read(const std::string& fileName) const override;
    FileBytes readBytes(const std::string& fileName, const HeadJudge& judge = {}) const override;
    std::optional<std::string> readFirstLine(const std::string& fileName) const override;
    bool exists(const std::string& fileName) const override;
    bool isPlainFile(const std::string& fileName) const override { return exists(fileName); }
    std::vector<std::string> imageFiles() const override;

    // The file's bytes; nullopt when there is no such file.
    std::optional<std::string> bytes(const std::string& fileName) const;
    // Every file's name, sorted: what a change of the folder left there.
    std::vector<std::string> names() const;
    WriteResult remove(const std::string& fileName) const override;

    // Makes the folder's writes fail, through every handle on it, as
    // ImageFolder::setWriteFault makes the disk's: a fault that gives a
    // number fails the write with "No space left on device", and the old
    // file stays whole, as a write that replaces files whole leaves it.
    void setWriteFault(ImageFolder::WriteFault fault);

private:
    struct Files {
        std::map<std::string, std::string> bytes;
        ImageFolder::WriteFault fault;
    };

    std::string folder_;
    std::shared_ptr<Files> files_;
};

} // namespace disctrace
