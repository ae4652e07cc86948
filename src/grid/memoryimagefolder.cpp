/*
 * Keeps a folder's files as a map from name to bytes and answers the folder interface from it. The
 * map and the write fault sit in one Files object shared by each copy of a handle, which is why
 * const methods can change them and why a write through one handle shows in the others. Text
 * images go through ImageTextReader, and other files are handed over as bytes once a judge, if
 * given, has accepted their head.
 */
#include "grid/memoryimagefolder.h"

#include "grid/imagetextreader.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <system_error>

namespace disctrace {

namespace {

Failure reasonOf(int error) { return Failure::ofSystem(std::generic_category().message(error)); }

// A read of a file that is not there, as the disk's reader gives it.
template <class Read>
Read missingFile()
{
    Read result;
    result.missing = true;
    result.failure = reasonOf(ENOENT);
    return result;
}

} // namespace

MemoryImageFolder::MemoryImageFolder(std::string folder)
    : folder_(std::move(folder)), files_(std::make_shared<Files>())
{
}

std::string MemoryImageFolder::pathOf(const std::string& fileName) const
{
    return QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(fileName)).toStdString();
}

WriteResult MemoryImageFolder::write(const std::string& fileName, const std::string& bytes) const
{
    // The name is checked before the fault is asked, and the map is changed last, so a refused or
    // failed write leaves the old bytes in place.
    if (!isNameInFolder(fileName))
        return notANameFailure(pathOf(fileName));
    if (files_->fault && files_->fault(fileName))
        return writeFailure(pathOf(fileName), reasonOf(ENOSPC));
    files_->bytes[fileName] = bytes;
    return {};
}

ImageRead MemoryImageFolder::read(const std::string& fileName) const
{
    const auto file = files_->bytes.find(fileName);
    if (file == files_->bytes.end())
        return missingFile<ImageRead>();
    ImageRead result;
    result.opened = true;
    ImageTextReader text;
    // The whole file goes in as one block. The result of feed can be dropped, because finish
    // reports a reading that ended early.
    text.feed(file->second);
    text.endOfBytes();
    text.finish(result);
    return result;
}

FileBytes MemoryImageFolder::readBytes(const std::string& fileName, const HeadJudge& judge) const
{
    const auto file = files_->bytes.find(fileName);
    if (file == files_->bytes.end())
        return missingFile<FileBytes>();
    FileBytes result;
    if (judge) {
        const std::int64_t size = std::int64_t(file->second.size());
        const HeadJudgement judged = judge(std::string_view(file->second).substr(0, headBytes), size);
        // A refusal goes before the size limit. With maxBytes 1000, a file of 1000 bytes passes
        // and one of 1001 gets tooLarge.
        result.failure = judged.refusal.failed()  ? judged.refusal
                         : size > judged.maxBytes ? judged.tooLarge
                                                  : Failure{};
        if (result.failure.failed())
            return result;
    }
    result.opened = true;
    result.bytes = file->second;
    return result;
}

std::optional<std::string> MemoryImageFolder::readFirstLine(const std::string& fileName) const
{
    const auto file = files_->bytes.find(fileName);
    if (file == files_->bytes.end())
        return std::nullopt;
    // However long the file, at most maxFirstLine + 1 bytes are looked at; substr gives less when
    // the file is shorter.
    return firstLineOf(std::string_view(file->second).substr(0, maxFirstLine + 1));
}

bool MemoryImageFolder::exists(const std::string& fileName) const { return files_->bytes.count(fileName) == 1; }

std::vector<std::string> MemoryImageFolder::imageFiles() const
{
    // Named and ordered as the folder on disk lists them: its names as
    // text, compared case by case, one UTF-16 unit after another; a name
    // that is no text is left out.
    QStringList list;
    for (const auto& [name, bytes] : files_->bytes) {
        const QString text = QString::fromStdString(name);
        if (isListedName(name) && text.toStdString() == name)
            list.append(text);
    }
    // The map's byte order is not enough: U+1F600 comes after U+FF01 in UTF-8 bytes, but before it
    // in UTF-16 units, where it starts with D83D.
    list.sort(Qt::CaseSensitive);
    std::vector<std::string> names;
    for (const QString& name : list)
        names.push_back(name.toStdString());
    return names;
}

std::vector<std::string> MemoryImageFolder::names() const
{
    std::vector<std::string> all;
    for (const auto& [name, bytes] : files_->bytes)
        all.push_back(name);
    return all;
}

std::optional<std::string> MemoryImageFolder::bytes(const std::string& fileName) const
{
    const auto file = files_->bytes.find(fileName);
    if (file == files_->bytes.end())
        return std::nullopt;
    return file->second;
}

WriteResult MemoryImageFolder::remove(const std::string& fileName) const
{
    if (!isNameInFolder(fileName))
        return removeFailure(pathOf(fileName), Failure::of(FailureReason::NotANameInFolder));
    // Erasing a name that is not there does nothing, and still counts as success.
    files_->bytes.erase(fileName);
    return {};
}

void MemoryImageFolder::setWriteFault(ImageFolder::WriteFault fault) { files_->fault = std::move(fault); }

} // namespace disctrace
