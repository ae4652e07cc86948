#include "grid/abstractimagefolder.h"

#include "grid/imagefolder.h"

#include <QDir>
#include <QString>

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

WriteResult AbstractImageFolder::writeFailure(const std::string& path, const std::string& reason)
{
    return {false, "Could not write the file \"" + QDir::toNativeSeparators(QString::fromStdString(path)).toStdString()
                       + "\": " + reason};
}

WriteResult AbstractImageFolder::notANameFailure(const std::string& path)
{
    return writeFailure(path, "It is not a file name in the image folder");
}

} // namespace disctrace
