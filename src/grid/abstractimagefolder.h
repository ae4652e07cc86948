#pragma once
#include "grid/failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disctrace {

// Both in grid/imagefolder.h, which every user of a folder includes.
struct WriteResult;
struct ImageRead;
struct FileBytes;

// What a file's first bytes decide before the rest of it is read.
struct [[nodiscard]] HeadJudgement {
    Failure refusal;           // failed(): the file is refused unread, for this reason
    std::int64_t maxBytes = 0; // else the most bytes it may hold
    Failure tooLarge;          // why a file of more is refused
};
// Judges a file from its first bytes (up to AbstractImageFolder::headBytes)
// and its size as it was opened.
using HeadJudge = std::function<HeadJudgement(std::string_view head, std::int64_t fileBytes)>;

// What the model and the session do with their image folder, by the names
// of its files: the folder on disk (ImageFolder) or one held in memory
// (MemoryImageFolder). An object is a handle: writing through it changes
// the folder, not the handle.
class AbstractImageFolder {
public:
    virtual ~AbstractImageFolder() = default;

    // The folder and its files as messages show them.
    virtual const std::string& folder() const = 0;
    virtual std::string pathOf(const std::string& fileName) const = 0;

    // Writes the file whole or not at all: a failed write leaves the old one.
    virtual WriteResult write(const std::string& fileName, const std::string& bytes) const = 0;
    // The image file, read as a reload reads it.
    virtual ImageRead read(const std::string& fileName) const = 0;
    // The whole file, as a picture is read; refused as read() refuses.
    // With a judge, its first headBytes are judged before the rest is read,
    // and the judge's bound replaces the bound of text images.
    virtual FileBytes readBytes(const std::string& fileName, const HeadJudge& judge = {}) const = 0;
    static constexpr std::size_t headBytes = 65536;
    // The first line without its line end; nullopt when the file can't be
    // opened (or is no regular file), holds no line at all, or begins with a
    // line longer than maxFirstLine.
    virtual std::optional<std::string> readFirstLine(const std::string& fileName) const = 0;
    // Removes a regular file that the name itself holds, and nothing else:
    // a link is neither followed nor removed, nor is a folder, a FIFO or a
    // device. No file by that name is nothing to do.
    virtual WriteResult remove(const std::string& fileName) const = 0;
    // Anything by that name, a folder or a FIFO too.
    virtual bool exists(const std::string& fileName) const = 0;
    // A regular file itself, not a link to one.
    virtual bool isPlainFile(const std::string& fileName) const = 0;
    // The images (isListedName), sorted by name.
    virtual std::vector<std::string> imageFiles() const = 0;

    // A name is short: a first line longer than this is no record we wrote,
    // and cutting it would name another file.
    static constexpr std::size_t maxFirstLine = 4096;

    // Shared by the folders, so that both read and refuse alike.

    // The first line of a file that begins with head, head holding at least
    // maxFirstLine + 1 bytes of it when there are so many.
    static std::optional<std::string> firstLineOf(std::string_view head);
    // A name that stays in the folder: not empty, no "." or "..", no "/",
    // no NUL that would end it early.
    static bool isNameInFolder(const std::string& fileName);
    // Whether the list may show a file of that name: NAME.txt with a name
    // that is not empty, or any name that is no text image's
    // (isTextImageName) but the autosave picture and the writer's
    // temporaries, shown when its content is a picture's.
    static bool isListedName(const std::string& fileName);
    // A file not written, for that reason, and a name refused.
    static WriteResult writeFailure(const std::string& path, const Failure& reason);
    static WriteResult notANameFailure(const std::string& path);
    // A file not removed.
    static WriteResult removeFailure(const std::string& path, const Failure& reason);
};

} // namespace disctrace
