#include "grid/abstractimagefolder.h"

#include "grid/document.h"
#include "grid/imagefolder.h"
#include "grid/picturecodec.h"

#include <algorithm>

namespace disctrace {

std::optional<std::string> AbstractImageFolder::firstLineOf(std::string_view head)
{
    if (head.empty())
        return std::nullopt;
    const std::size_t end = std::min(head.find_first_of("\r\n"), head.size());
    if (end > maxFirstLine)
        return std::nullopt;
    return std::string(head.substr(0, end));
}

bool AbstractImageFolder::isNameInFolder(const std::string& fileName)
{
    return !fileName.empty() && fileName != "." && fileName != ".." && fileName.find('/') == std::string::npos
           && fileName.find('\0') == std::string::npos;
}

bool AbstractImageFolder::isListedName(const std::string& fileName)
{
    // Exactly the files that choosing opens: a name, then ".txt" as Save As
    // writes it (case counts: UP.TXT would open UP.txt), or a picture, which
    // opens itself. A name that begins with a dot is a name like any other.
    // Every other name that is no text image's may be a picture: the list
    // judges it by its first bytes.
    constexpr std::string_view text = ".txt";
    if (fileName.size() > text.size() && fileName.ends_with(text))
        return true;
    return isNameInFolder(fileName) && !isTextImageName(fileName) && fileName != autosavePictureName
           && !ImageFolder::isTemporaryName(fileName);
}

WriteResult AbstractImageFolder::writeFailure(const std::string& path, const Failure& reason)
{
    return {false, reason.doing(FailedAction::Write, path)};
}

WriteResult AbstractImageFolder::removeFailure(const std::string& path, const Failure& reason)
{
    return {false, reason.doing(FailedAction::Remove, path)};
}

WriteResult AbstractImageFolder::notANameFailure(const std::string& path)
{
    return writeFailure(path, Failure::of(FailureReason::NotANameInFolder));
}

} // namespace disctrace
